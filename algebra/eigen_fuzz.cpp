// Fuzzes the characteristic and minimal polynomials, the eigenvalues, the
// eigenvectors and diagonalization on small matrices made from the bytes
// (triangular ones among them, whose eigenvalues are their diagonal):
// charpoly is monic with -trace and +-det in their places, and the product
// of (x - lambda)^m and the remainder; minpoly divides it and vanishes at
// a; every eigenvalue is a root of charpoly with an eigenvector, a v ==
// lambda v; a p == p d with d the eigenvalues in order where diagonalize
// is exact; and the outcomes fit the shapes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "../tests/fuzz_check.hpp"
#include "algebra.hpp"

namespace {

using poly = std::vector<cnumber>;

fraction take_part(fuzz_input& in) {
  const auto kind = in.take<std::uint8_t>();
  switch (kind % 8) {
    case 0:
      return fraction(in.take<long long>(), in.take<long long>());
    case 1:
      return fraction(in.take<std::int32_t>());
    case 2:
    case 3:
      return fraction(static_cast<int>(in.take<std::int8_t>()), 1 + kind / 8 % 5);
    default:
      return fraction(static_cast<int>(in.take<std::int8_t>() % 4));
  }
}

bool all_values(const poly& f) {
  for (const cnumber& z : f) {
    if (!z.has_value()) return false;
  }
  return true;
}
poly poly_of(const vector& v) {
  poly out;
  for (long long k = 0; k < v.get_dimention(); ++k) out.push_back(v[k]);
  return out;
}
poly times(const poly& a, const poly& b) {
  poly out(a.size() + b.size() - 1, cnumber(0, 0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
  }
  return out;
}
// Whether the monic g divides f; false as well where a step has no 64-bit
// pair (known tells which).
bool divides(const poly& g, poly f, bool& known) {
  known = true;
  const std::size_t d = g.size() - 1;
  if (f.size() < g.size()) return false;
  for (std::size_t k = f.size(); k-- > d;) {
    const cnumber lead = f[k];
    for (std::size_t t = 0; t <= d; ++t) f[k - d + t] -= lead * g[t];
  }
  known = all_values(f);
  for (std::size_t k = 0; k < d; ++k) {
    if (!(f[k] == 0)) return false;
  }
  return true;
}
// f(z) by Horner's rule.
cnumber at(const poly& f, const cnumber& z) {
  cnumber out(0, 0);
  for (std::size_t k = f.size(); k-- > 0;) out = out * z + f[k];
  return out;
}
// f(a) by Horner's rule in matrices; false where a step has an entry
// with no 64-bit pair.
bool at(const poly& f, const matrix& a, matrix& out) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  out = matrix(n, n);
  for (std::size_t k = f.size(); k-- > 0;) {
    out = out * a + f[k] * identity(n);
    if (!detail::all_finite(out)) return false;
  }
  return true;
}
bool all_zero(const matrix& m) {
  for (long long i = 0; i < m.get_num_rows(); ++i) {
    for (long long j = 0; j < m.get_num_cols(); ++j) {
      if (!(m.get_entry(i, j) == 0)) return false;
    }
  }
  return true;
}

void check_square(fuzz_input& in, const matrix& a, bool triangular) {
  namespace detail = exact_linalg::detail;
  const long long n = a.get_num_rows();
  const bool finite = detail::all_finite(a);

  const vector c = charpoly(a);
  const vector m = minpoly(a);
  const eigenvalues_result e = eigenvalues(a);
  const diagonal_form f = diagonalize(a);
  if (!finite) {
    FUZZ_CHECK(c.get_dimention() == 0 && m.get_dimention() == 0);
    FUZZ_CHECK(e.status == outcome::too_large && e.values.empty());
    FUZZ_CHECK(f.status == outcome::too_large);
    return;
  }

  // charpoly: n + 1 entries, monic, -trace and (-1)^n det in their places.
  FUZZ_CHECK(c.get_dimention() == n + 1 && c[n] == 1);
  const poly cp = poly_of(c);
  if (n > 0) {
    const cnumber tr = trace(a);
    if (tr.get_r().has_value() && cp[static_cast<std::size_t>(n - 1)].get_r().has_value()) {
      FUZZ_CHECK(cp[static_cast<std::size_t>(n - 1)].get_r() == -tr.get_r());
    }
    if (tr.get_i().has_value() && cp[static_cast<std::size_t>(n - 1)].get_i().has_value()) {
      FUZZ_CHECK(cp[static_cast<std::size_t>(n - 1)].get_i() == -tr.get_i());
    }
  }
  const cnumber det = n % 2 == 0 ? determinant(a) : -determinant(a);
  if (det.get_r().has_value() && cp[0].get_r().has_value())
    FUZZ_CHECK(cp[0].get_r() == det.get_r());
  if (det.get_i().has_value() && cp[0].get_i().has_value())
    FUZZ_CHECK(cp[0].get_i() == det.get_i());
  matrix zero(0, 0);
  if (all_values(cp) && at(cp, a, zero)) FUZZ_CHECK(all_zero(zero));

  // minpoly: monic, no longer than charpoly, vanishing at a, dividing it.
  FUZZ_CHECK(m.get_dimention() >= 1 && m.get_dimention() <= n + 1);
  const poly mp = poly_of(m);
  if (all_values(mp)) {
    FUZZ_CHECK(mp.back() == 1);
    if (at(mp, a, zero)) FUZZ_CHECK(all_zero(zero));
    if (all_values(cp)) {
      bool known = false;
      const bool divides_charpoly = divides(mp, cp, known);
      if (known) FUZZ_CHECK(divides_charpoly);
    }
  } else {
    for (const cnumber& z : mp) FUZZ_CHECK(!z.get_r().has_value() && !z.get_i().has_value());
  }

  // eigenvalues: sorted, distinct, roots of charpoly; with the remainder
  // their product is charpoly.
  if (e.status == outcome::exact || e.status == outcome::too_large) {
    long long total = 0;
    for (std::size_t k = 0; k < e.values.size(); ++k) {
      const eigenvalue& v = e.values[k];
      FUZZ_CHECK(v.value.has_value() && v.multiplicity >= 1);
      total += v.multiplicity;
      if (k > 0) {
        const cnumber& u = e.values[k - 1].value;
        FUZZ_CHECK(u.get_r() < v.value.get_r() ||
                   (u.get_r() == v.value.get_r() && u.get_i() < v.value.get_i()));
      }
      if (all_values(cp)) {
        const cnumber root = at(cp, v.value);
        if (root.has_value()) FUZZ_CHECK(root == 0);
      }
      const matrix_result basis = eigenvectors(a, v.value);
      if (basis.status == outcome::exact) {
        FUZZ_CHECK(basis.value.get_num_rows() == n);
        FUZZ_CHECK(basis.value.get_num_cols() >= 1 && basis.value.get_num_cols() <= v.multiplicity);
        const matrix left = a * basis.value;
        const matrix right = basis.value * v.value;
        if (detail::all_finite(left) && detail::all_finite(right)) FUZZ_CHECK(left == right);
      }
    }
    if (e.status == outcome::exact) {
      FUZZ_CHECK(total + e.remainder.get_dimention() - 1 == n);
      const poly rest = poly_of(e.remainder);
      FUZZ_CHECK(all_values(rest) && rest.back() == 1);
      poly product = rest;
      for (const eigenvalue& v : e.values) {
        for (long long t = 0; t < v.multiplicity; ++t) product = times(product, {-v.value, 1});
      }
      if (all_values(cp) && all_values(product)) FUZZ_CHECK(product == cp);
      // A triangular matrix's eigenvalues are its diagonal.
      if (triangular) {
        FUZZ_CHECK(rest.size() == 1);
        for (long long i = 0; i < n; ++i) {
          long long count = 0;
          for (long long j = 0; j < n; ++j) count += a.get_entry(j, j) == a.get_entry(i, i);
          bool found = false;
          for (const eigenvalue& v : e.values) {
            if (v.value == a.get_entry(i, i)) found = v.multiplicity == count;
          }
          FUZZ_CHECK(found);
        }
      }
    }
  } else {
    FUZZ_CHECK(false);  // a finite square matrix: exact or too_large only
  }

  // A lambda from the bytes: eigenvectors only where it is an eigenvalue.
  const cnumber lambda(
      fraction(static_cast<int>(in.take<std::int8_t>() % 5), 1 + in.take<std::uint8_t>() % 3),
      fraction(static_cast<int>(in.take<std::int8_t>() % 3)));
  const matrix_result probe = eigenvectors(a, lambda);
  if (probe.status == outcome::exact && e.status == outcome::exact) {
    bool listed = false;
    for (const eigenvalue& v : e.values) listed = listed || v.value == lambda;
    FUZZ_CHECK((probe.value.get_num_cols() > 0) == listed);
    FUZZ_CHECK(probe.value.get_num_rows() == n);
  }

  // diagonalize: a p == p d, p invertible, d the eigenvalues in order.
  if (f.status == outcome::exact) {
    FUZZ_CHECK(e.status == outcome::exact && e.remainder.get_dimention() == 1);
    FUZZ_CHECK(detail::has_shape(f.p, n, n) && detail::has_shape(f.d, n, n));
    long long column = 0;
    for (const eigenvalue& v : e.values) {
      for (long long t = 0; t < v.multiplicity; ++t, ++column) {
        for (long long i = 0; i < n; ++i) {
          FUZZ_CHECK(f.d.get_entry(i, column) == (i == column ? v.value : cnumber(0, 0)));
        }
      }
    }
    FUZZ_CHECK(column == n);
    FUZZ_CHECK(rank(f.p) == n);
    const matrix left = a * f.p;
    const matrix right = f.p * f.d;
    if (detail::all_finite(left) && detail::all_finite(right)) FUZZ_CHECK(left == right);
  } else if (f.status == outcome::not_diagonalizable) {
    FUZZ_CHECK(e.status == outcome::exact);
    bool short_of_vectors = e.remainder.get_dimention() != 1;
    for (const eigenvalue& v : e.values) {
      const matrix_result basis = eigenvectors(a, v.value);
      short_of_vectors = short_of_vectors || (basis.status == outcome::exact &&
                                              basis.value.get_num_cols() < v.multiplicity);
    }
    FUZZ_CHECK(short_of_vectors);
  } else {
    FUZZ_CHECK(f.status == outcome::too_large && f.p.get_num_rows() == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_input in(data, size);
  const auto shape = in.take<std::uint8_t>();
  const long long n = shape % 6;
  const bool complex = (shape & 0x40) != 0;
  const bool triangular = (shape & 0x80) != 0;
  // Now and then one column more or less: the outcomes of a wrong shape.
  const long long cols = (shape / 6) % 8 == 7 ? n + 1 : (shape / 6) % 8 == 6 && n > 0 ? n - 1 : n;
  matrix a(n, cols);
  for (long long i = 0; i < n; ++i) {
    for (long long j = 0; j < cols; ++j) {
      if (triangular && j < i) continue;
      const fraction real = take_part(in);
      a.set_entry(i, j, cnumber(real, complex ? take_part(in) : fraction()));
    }
  }
  if (cols != n) {
    FUZZ_CHECK(charpoly(a).get_dimention() == 0 && minpoly(a).get_dimention() == 0);
    FUZZ_CHECK(eigenvalues(a).status == outcome::shape_mismatch);
    FUZZ_CHECK(eigenvectors(a, cnumber(0, 0)).status == outcome::shape_mismatch);
    FUZZ_CHECK(diagonalize(a).status == outcome::shape_mismatch);
    return 0;
  }
  check_square(in, a, triangular);
  return 0;
}
