// Everything exact_linalg offers, in one include: fraction, cnumber, vector
// and matrix, their text forms, and the matrix algebra.
//
// The types and functions live in the global namespace; here they are also
// offered under namespace exact_linalg, so that code which says `using
// namespace std;` (where vector and rank are std's too) can write
// exact_linalg::vector and exact_linalg::rank. The operators need no
// qualifying: they are found through their operands.
#ifndef EXACT_LINALG_EXACT_LINALG_HPP
#define EXACT_LINALG_EXACT_LINALG_HPP

#include "algebra/algebra.hpp"
#include "complex-numbers/cnumber.hpp"
#include "fractions/fractions.hpp"
#include "matrices/matrix.hpp"
#include "vectors/vector.hpp"

namespace exact_linalg {

using ::cnumber;
using ::fraction;
using ::matrix;
using ::matrix_result;
using ::outcome;
using ::vector;

using ::abs;
using ::ceil;
using ::floor;
using ::pow;
using ::round;
using ::trunc;

using ::conj;
using ::imag;
using ::norm;
using ::real;

using ::dot;

using ::conjugate_transpose;
using ::copy_of;
using ::determinant;
using ::identity;
using ::inverse;
using ::nullspace;
using ::rank;
using ::rref;
using ::solve;
using ::trace;
using ::transpose;

}  // namespace exact_linalg

#endif  // EXACT_LINALG_EXACT_LINALG_HPP
