// How a computation of the algebra ended, and a matrix answer with it.
#ifndef EXACT_LINALG_ALGEBRA_OUTCOME_HPP
#define EXACT_LINALG_ALGEBRA_OUTCOME_HPP

#include <ostream>

#include "../matrices/matrix.hpp"

// How a computation ended. exact: the value is the answer. not_unique: a
// solution among many (every free variable 0). singular, inconsistent: no
// inverse, no solution. shape_mismatch: the operands' shapes do not fit the
// operation. too_large: the answer has an entry with no 64-bit pair, an
// operand has a 1/0 entry, or the heap has no room for the work or the answer.
enum class outcome { exact, not_unique, singular, inconsistent, shape_mismatch, too_large };

// The enumerator's name: "exact", "too_large", ...
inline std::ostream& operator<<(std::ostream& os, outcome status) {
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
  }
  return os << "outcome(" << static_cast<int>(status) << ')';
}

// An outcome and a matrix: the answer, or 0 x 0 where there is none.
struct matrix_result {
  outcome status;
  matrix value;
};

#endif  // EXACT_LINALG_ALGEBRA_OUTCOME_HPP
