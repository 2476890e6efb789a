// Fuzzes fraction arithmetic: every result must agree with GMP, be 1/0
// exactly when the value has no 64-bit pair, and write the text GMP's digits
// spell.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "../tests/fuzz_check.hpp"
#include "fractions.hpp"
#include "gmp_oracle.hpp"

namespace {

void check(const fraction& q, const mpq_class& v) {
  const oracle::fields f = oracle::expected_fields(v);
  FUZZ_CHECK(q.get_n() == f.n && q.get_d() == f.d);
  std::ostringstream out;
  out << q;
  FUZZ_CHECK(out.str() == (f.d == 0 ? "(1/0)" : oracle::text(v)));
}

void check_infinite(const fraction& q) { FUZZ_CHECK(q.get_n() == 1 && q.get_d() == 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_input in(data, size);
  const auto a = in.take<long long>();
  const auto b = in.take<long long>();
  const auto c = in.take<long long>();
  const auto e = in.take<long long>();
  const auto i = in.take<int>();
  const auto x = in.take<double>();

  const fraction p(a, b);
  const fraction q(c, e);
  if (b == 0) {
    check_infinite(p);
  } else {
    check(p, oracle::ratio(a, b));
  }
  if (e == 0) {
    check_infinite(q);
  } else {
    check(q, oracle::ratio(c, e));
  }

  if (p.get_d() == 0 || q.get_d() == 0) {
    check_infinite(p + q);
    check_infinite(p - q);
    check_infinite(p * q);
    check_infinite(p / q);
  } else {
    const mpq_class vp = oracle::value(p), vq = oracle::value(q);
    check(p + q, vp + vq);
    check(p - q, vp - vq);
    check(p * q, vp * vq);
    check(-p, -vp);
    if (sgn(vq) == 0) {
      check_infinite(p / q);
    } else {
      check(p / q, vp / vq);
    }
    const int order = cmp(vp, vq);
    FUZZ_CHECK((p < q) == (order < 0) && (p > q) == (order > 0) && (p <= q) == (order <= 0) &&
               (p >= q) == (order >= 0));
    // The nearest double: no double lies nearer to the exact value.
    const double near = p.to_double();
    const mpq_class gap = abs(mpq_class(near) - vp);
    FUZZ_CHECK(abs(mpq_class(std::nextafter(near, INFINITY)) - vp) >= gap);
    FUZZ_CHECK(abs(mpq_class(std::nextafter(near, -INFINITY)) - vp) >= gap);
  }

  const fraction from_double(x);
  if (std::isfinite(x) && x >= -0x1p63 && x < 0x1p63) {
    FUZZ_CHECK(from_double.get_d() != 0);
    // Within a denominator's reach of x, the fraction reads back as x.
    if (std::fabs(x) >= 0x1p-60) FUZZ_CHECK(from_double.to_double() == x);
  } else {
    check_infinite(from_double);
  }
  if (p.get_d() == 0) {
    check_infinite(p * i);
  } else {
    check(p * i, oracle::value(p) * i);
  }
  check(fraction(i), mpq_class(i));
  return 0;
}
