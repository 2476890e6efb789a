// The arbitrary-precision tier: exact values of any size over GMP, beside
// the 64-bit ones and exactly convertible both ways. Link
// exact_linalg::big (or pkg-config exact_linalg_big).
//
//   big_fraction  an exact rational of any size; 1/0 marks no value
//                 big_fraction::exact(x), big_fraction(x): a double's
//                 binary value or its shortest decimal
//                 from_text, <<, >>: fraction's text forms
//                 to_fraction(q): the 64-bit fraction, 1/0 without a pair
//   big_cnumber   an exact Gaussian rational of big_fraction parts
//                 to_cnumber(z)
//   big_matrix    rows x cols of big_cnumber, matrix's boxed layout
//                 to_matrix(m), big_matrix(m)
//   determinant, rank, a * b, power, inverse, solve: algebra.hpp's names over
//                 big_matrix, exact at any size (big_algebra.hpp)
#ifndef EXACT_LINALG_BIG_BIG_HPP
#define EXACT_LINALG_BIG_BIG_HPP

#include "big_algebra.hpp"
#include "big_cnumber.hpp"
#include "big_fraction.hpp"
#include "big_matrix.hpp"

#endif  // EXACT_LINALG_BIG_BIG_HPP
