// How a computation of the algebra ended, and the answers that carry it.
#ifndef EXACT_LINALG_ALGEBRA_OUTCOME_HPP
#define EXACT_LINALG_ALGEBRA_OUTCOME_HPP

#include <iosfwd>
#include <vector>

#include "../matrices/matrix.hpp"

// How a computation ended. exact: the value is the answer. not_unique: a
// solution among many (every free variable 0). singular, inconsistent: no
// inverse, no solution. shape_mismatch: the operands' shapes do not fit the
// operation. too_large: the answer has an entry with no 64-bit pair, an
// operand has a 1/0 entry, or the heap has no room for the work or the answer.
// not_diagonalizable: no basis of eigenvectors over the Gaussian rationals.
enum class outcome {
  exact,
  not_unique,
  singular,
  inconsistent,
  shape_mismatch,
  too_large,
  not_diagonalizable
};

// The enumerator's name: "exact", "too_large", ...
template <class Traits>
std::basic_ostream<char, Traits>& operator<<(std::basic_ostream<char, Traits>& os, outcome status) {
  switch (status) {
    case outcome::exact:
      return os << "exact";
    case outcome::not_unique:
      return os << "not_unique";
    case outcome::singular:
      return os << "singular";
    case outcome::inconsistent:
      return os << "inconsistent";
    case outcome::shape_mismatch:
      return os << "shape_mismatch";
    case outcome::too_large:
      return os << "too_large";
    case outcome::not_diagonalizable:
      return os << "not_diagonalizable";
  }
  return os << "outcome(" << static_cast<int>(status) << ')';
}

// An outcome and a matrix: the answer, or 0 x 0 where there is none.
struct matrix_result {
  outcome status;
  matrix value;
};

// The reduced row echelon form and, for each of its nonzero rows in
// order, the column of its pivot.
struct rref_result {
  outcome status;
  matrix value;
  std::vector<long long> pivots;
};

// Every solution of a x = b is particular + directions t, for any column t
// of free parameters (one column of t for each column of b).
struct solution_set {
  outcome status;
  matrix particular;
  matrix directions;
};

// p a == l u: p a permutation matrix (rows x rows), l unit lower triangular
// (rows x rows), u in row echelon form (rows x cols); all 0 x 0 unless
// status is exact.
struct lu_result {
  outcome status;
  matrix p;
  matrix l;
  matrix u;
};

// An eigenvalue and its algebraic multiplicity.
struct eigenvalue {
  cnumber value;
  long long multiplicity;
};

// The eigenvalues that are Gaussian rationals, and remainder: the monic
// factor of the characteristic polynomial (x^0 first) that has no root
// there, the one entry 1 where every eigenvalue is among them.
struct eigenvalues_result {
  outcome status;
  std::vector<eigenvalue> values;
  vector remainder;
};

// a p == p d, p invertible and d diagonal; 0 x 0 unless status is exact.
struct diagonal_form {
  outcome status;
  matrix p;
  matrix d;
};

#endif  // EXACT_LINALG_ALGEBRA_OUTCOME_HPP
