// The arbitrary-precision integer and rational under the big tier, chosen
// here and nowhere else: Boost.Multiprecision's front end over GMP, or over
// its header-only cpp_int where EXACT_LINALG_BIG_CPP_INT is defined (a
// build without GMP, such as WebAssembly). Both backends share one code
// path; expression templates are off, so every operation gives a plain
// value. big/big_benchmark.cpp measures the candidates.
#ifndef EXACT_LINALG_BIG_BIG_INTEGER_HPP
#define EXACT_LINALG_BIG_BIG_INTEGER_HPP

#include <cstddef>
#include <cstdint>

#ifdef EXACT_LINALG_BIG_CPP_INT
#include <boost/multiprecision/cpp_int.hpp>
#else
#include <boost/multiprecision/gmp.hpp>
#endif

namespace exact_linalg::detail {

namespace multiprecision = boost::multiprecision;
#ifdef EXACT_LINALG_BIG_CPP_INT
using big_integer =
    multiprecision::number<multiprecision::cpp_int_backend<>, multiprecision::et_off>;
using big_rational =
    multiprecision::number<multiprecision::cpp_rational_backend, multiprecision::et_off>;
#else
using big_integer = multiprecision::number<multiprecision::gmp_int, multiprecision::et_off>;
using big_rational = multiprecision::number<multiprecision::gmp_rational, multiprecision::et_off>;
#endif

// The whole number (-1)^negative * magnitude.
inline big_integer big_whole(bool negative, std::uint64_t magnitude) {
  big_integer v(magnitude);
  if (negative) v = -v;
  return v;
}

// Whether |v| < 2^64, and then |v| in magnitude.
inline bool fits_64(const big_integer& v, std::uint64_t& magnitude) {
  if (v == 0) {
    magnitude = 0;
    return true;
  }
  const big_integer a = abs(v);
  if (multiprecision::msb(a) >= 64) return false;
  magnitude = a.convert_to<std::uint64_t>();
  return true;
}

// The number of bits of |v|; 0 for 0.
inline std::size_t bit_length(const big_integer& v) {
  return v == 0 ? 0 : static_cast<std::size_t>(multiprecision::msb(abs(v))) + 1;
}

}  // namespace exact_linalg::detail

#endif  // EXACT_LINALG_BIG_BIG_INTEGER_HPP
