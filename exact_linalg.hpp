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
using ::diagonal_form;
using ::eigenvalue;
using ::eigenvalues_result;
using ::fraction;
using ::lu_result;
using ::matrix;
using ::matrix_result;
using ::outcome;
using ::rref_result;
using ::solution_set;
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

using ::adjugate;
using ::charpoly;
using ::column_space;
using ::conjugate_transpose;
using ::copy_of;
using ::determinant;
using ::diagonalize;
using ::eigenvalues;
using ::eigenvectors;
using ::general_solution;
using ::hadamard;
using ::hstack;
using ::identity;
using ::inverse;
using ::kronecker;
using ::left_nullspace;
using ::lu;
using ::minpoly;
using ::nullspace;
using ::power;
using ::rank;
using ::row_space;
using ::rref;
using ::rref_with_pivots;
using ::solve;
using ::submatrix;
using ::trace;
using ::transpose;
using ::vstack;

}  // namespace exact_linalg

#endif  // EXACT_LINALG_EXACT_LINALG_HPP
