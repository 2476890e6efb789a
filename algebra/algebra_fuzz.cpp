// Fuzzes the matrix algebra on small matrices made from the bytes: where an
// inverse, a solution or a nullspace is exact, multiplying back gives the
// identity, the right side or zero; the rank and the nullspace's columns add
// up to the columns; the determinants of a matrix and its inverse are
// reciprocal; the fraction-free and the modular engines agree on the rank,
// determinant, solution and reduced form; and >> reads back what << writes.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

#include "../tests/fuzz_check.hpp"
#include "algebra.hpp"

namespace {

fraction take_part(fuzz_input& in) {
  const auto kind = in.take<std::uint8_t>();
  switch (kind % 8) {
    case 0:
      return fraction(in.take<long long>(), in.take<long long>());
    case 1:
      return fraction(in.take<long long>());
    case 2:
    case 3:
      return fraction(static_cast<int>(in.take<std::int8_t>()), 1 + kind / 8 % 5);
    default:
      return fraction(static_cast<int>(in.take<std::int8_t>() % 4));
  }
}

matrix take_matrix(fuzz_input& in, long long rows, long long cols, bool complex) {
  matrix m(rows, cols);
  for (long long i = 0; i < rows; ++i) {
    for (long long j = 0; j < cols; ++j) {
      const fraction real = take_part(in);
      m.set_entry(i, j, cnumber(real, complex ? take_part(in) : fraction()));
    }
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_input in(data, size);
  const auto shape = in.take<std::uint8_t>();
  const long long rows = shape % 5;
  const long long cols = shape / 5 % 5;
  const bool complex = shape >= 128;
  const long long right = 1 + in.take<std::uint8_t>() % 2;
  const matrix a = take_matrix(in, rows, cols, complex);
  const matrix b = take_matrix(in, rows, right, complex);

  const matrix_result inv = inverse(a);
  if (inv.status == outcome::exact) FUZZ_CHECK(a * inv.value == identity(rows));
  if (rows != cols) FUZZ_CHECK(inv.status == outcome::shape_mismatch);

  const matrix_result x = solve(a, b);
  if (x.status == outcome::exact || x.status == outcome::not_unique) {
    const matrix back = a * x.value;
    // A product entry with no 64-bit pair is 1/0; every other must agree.
    bool agrees = back.get_num_rows() == rows && back.get_num_cols() == right;
    for (long long i = 0; agrees && i < rows; ++i) {
      for (long long j = 0; j < right; ++j) {
        const cnumber z = back.get_entry(i, j);
        if (z.has_value()) agrees = agrees && z == b.get_entry(i, j);
      }
    }
    FUZZ_CHECK(agrees);
  }

  const long long r = rank(a);
  const matrix_result n = nullspace(a);
  if (n.status == outcome::exact) {
    FUZZ_CHECK(r >= 0 && r + n.value.get_num_cols() == cols);
    const matrix zero = a * n.value;
    for (long long i = 0; i < zero.get_num_rows(); ++i) {
      for (long long j = 0; j < zero.get_num_cols(); ++j) {
        const cnumber z = zero.get_entry(i, j);
        FUZZ_CHECK(!z.has_value() || z == 0);
      }
    }
  }
  const cnumber det = determinant(a);
  if (rows == cols && r >= 0) FUZZ_CHECK((r < rows) == (det == 0));
  // Small whole matrices take cofactors, their inverses elimination: the
  // two determinants must still be reciprocal.
  if (inv.status == outcome::exact) {
    const cnumber product = det * determinant(inv.value);
    FUZZ_CHECK(!product.has_value() || product == 1);
  }

  // The two engines on one matrix: fraction-free elimination and the
  // modular methods, each certified, must agree wherever both answer.
  namespace detail = exact_linalg::detail;
  if (detail::all_finite(a)) {
    const long long fraction_free_rank = detail::rank_fraction_free(a);
    if (fraction_free_rank >= 0) FUZZ_CHECK(detail::rank_modular(a) == fraction_free_rank);
    if (rows == cols && rows > 0) {
      const cnumber by_elimination = detail::determinant_fraction_free(a);
      const cnumber by_residues = detail::determinant_modular(a);
      if (by_elimination.get_r().has_value())
        FUZZ_CHECK(by_residues.get_r() == by_elimination.get_r());
      if (by_elimination.get_i().has_value())
        FUZZ_CHECK(by_residues.get_i() == by_elimination.get_i());
      matrix x_by_residues(rows, right);
      const detail::modular_solve solved = detail::solve_by_residues(a, &b, 8, x_by_residues);
      const matrix_result x_by_elimination = detail::solve_fraction_free(a, &b);
      if (x_by_elimination.status == outcome::exact) {
        FUZZ_CHECK(solved == detail::modular_solve::solved &&
                   x_by_residues == x_by_elimination.value);
      }
      if (solved == detail::modular_solve::solved)
        FUZZ_CHECK(x_by_elimination.status != outcome::singular);
    }
    matrix form(rows, cols);
    std::vector<long long> pivots;
    const matrix_result form_by_elimination = detail::rref_fraction_free(a);
    if (detail::rref_by_residues(a, form, pivots) && form_by_elimination.status == outcome::exact) {
      FUZZ_CHECK(form == form_by_elimination.value);
    }
  }

  if (rows > 0 && cols > 0) {
    std::stringstream io;
    io << a;
    matrix back(0, 0);
    io >> back;
    FUZZ_CHECK(!io.fail() && back == a);
  }
  return 0;
}
