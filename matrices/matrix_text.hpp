// Test-only: a matrix's boxed layout as a string, and a matrix read from
// one.
#ifndef EXACT_LINALG_MATRICES_MATRIX_TEXT_HPP
#define EXACT_LINALG_MATRICES_MATRIX_TEXT_HPP

#include <sstream>
#include <string>

#include "matrix.hpp"

namespace testing_support {

inline std::string text(const matrix& m) {
  std::ostringstream out;
  out << m;
  return out.str();
}

// The matrix the layout holds; 0 x 0 with read false where it holds none.
inline matrix matrix_of(const std::string& layout, bool& read) {
  std::istringstream in(layout);
  matrix m(0, 0);
  in >> m;
  read = !in.fail();
  return m;
}

}  // namespace testing_support

#endif  // EXACT_LINALG_MATRICES_MATRIX_TEXT_HPP
