// Every operation that builds a value, run again and again with the heap
// refusing one request more each time (the first, the second, ...): each run
// must give the answer or say that it has none (a 0 x 0 matrix, too_large,
// 1/0, rank -1, an empty vector, failbit), never a value with parts missing.
//
// The heap is this program's own: malloc, calloc and operator new are
// replaced here and refuse the request whose number is set. AddressSanitizer
// replaces them too, so under it these tests are skipped.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "../matrices/matrix_text.hpp"
#include "algebra.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define EXACT_LINALG_OWN_HEAP 0
#endif
#endif
#if !defined(EXACT_LINALG_OWN_HEAP) && defined(__SANITIZE_ADDRESS__)
#define EXACT_LINALG_OWN_HEAP 0
#endif
#if !defined(EXACT_LINALG_OWN_HEAP) && defined(__GLIBC__)
#define EXACT_LINALG_OWN_HEAP 1
#endif
#if !defined(EXACT_LINALG_OWN_HEAP)
#define EXACT_LINALG_OWN_HEAP 0
#endif

namespace {

// Requests counted while armed; the one numbered refuse_at is refused.
bool armed = false;
long long requests = 0;
long long refuse_at = 0;

[[maybe_unused]] bool refuse_this_one() {
  if (!armed) return false;
  return ++requests == refuse_at;
}

}  // namespace

#if EXACT_LINALG_OWN_HEAP
// The replacements below pair operator new with free by design.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
extern "C" void* __libc_malloc(std::size_t size);                     // NOLINT
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);  // NOLINT

extern "C" void* malloc(std::size_t size) noexcept {  // NOLINT
  if (refuse_this_one()) return nullptr;
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {  // NOLINT
  if (refuse_this_one()) return nullptr;
  return __libc_calloc(count, size);
}

// On glibc's own malloc, so that one request counts once.
void* operator new(std::size_t size) {
  if (refuse_this_one()) throw std::bad_alloc();
  void* p = __libc_malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (refuse_this_one()) return nullptr;
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using testing_support::text;

matrix parse(const std::string& layout) {
  bool read = false;
  return testing_support::matrix_of(layout, read);
}

// What one run of an operation gave: the answer's text, or "" where it said
// it has none.
using operation = std::function<std::string()>;

std::string of(const matrix& m, long long rows, long long cols) {
  if (m.get_num_rows() == 0 && m.get_num_cols() == 0 && rows * cols != 0) return "";
  return std::to_string(m.get_num_rows()) + "x" + std::to_string(m.get_num_cols()) + "\n" + text(m);
}
std::string of(const matrix_result& r, long long rows, long long cols) {
  if (r.status == outcome::too_large) return r.value.get_num_rows() == 0 ? "" : "rows kept!";
  std::ostringstream out;
  out << r.status << '\n' << of(r.value, rows, cols);
  return out.str();
}
std::string of(const cnumber& z) {
  if (!z.has_value()) return "";
  std::ostringstream out;
  out << z;
  return out.str();
}

std::string of(const vector& v, long long length) {
  if (v.get_dimention() == 0 && length != 0) return "";
  std::ostringstream out;
  out << v.get_dimention() << '\n' << v;
  return out.str();
}
std::string of(const rref_result& r, long long rows, long long cols) {
  if (r.status == outcome::too_large) {
    return r.value.get_num_rows() == 0 && r.pivots.empty() ? "" : "parts kept!";
  }
  std::ostringstream out;
  out << r.status << '\n' << of(r.value, rows, cols) << '\n';
  for (const long long c : r.pivots) out << c << ' ';
  return out.str();
}
std::string of(const solution_set& s, long long rows, long long cols, long long free) {
  if (s.status == outcome::too_large) {
    return s.particular.get_num_rows() == 0 && s.directions.get_num_rows() == 0 ? ""
                                                                                : "parts kept!";
  }
  std::ostringstream out;
  out << s.status << '\n' << of(s.particular, rows, cols) << '\n' << of(s.directions, rows, free);
  return out.str();
}
std::string of(const lu_result& r, long long rows, long long cols) {
  if (r.status == outcome::too_large) {
    return r.p.get_num_rows() + r.l.get_num_rows() + r.u.get_num_rows() == 0 ? "" : "parts kept!";
  }
  std::ostringstream out;
  out << r.status << '\n'
      << of(r.p, rows, rows) << '\n'
      << of(r.l, rows, rows) << '\n'
      << of(r.u, rows, cols);
  return out.str();
}
// The values and the remainder's length and entries; "" for too_large with
// neither (no room), which the matrices here give only then.
std::string of(const eigenvalues_result& e) {
  if (e.status == outcome::too_large) {
    return e.values.empty() && e.remainder.get_dimention() == 0 ? "" : "parts kept!";
  }
  std::ostringstream out;
  out << e.status << '\n';
  for (const eigenvalue& v : e.values) out << v.value << " x" << v.multiplicity << '\n';
  out << e.remainder.get_dimention() << '\n' << e.remainder;
  return out.str();
}
std::string of(const diagonal_form& f, long long n) {
  if (f.status == outcome::too_large) {
    return f.p.get_num_rows() + f.d.get_num_rows() == 0 ? "" : "parts kept!";
  }
  std::ostringstream out;
  out << f.status << '\n' << of(f.p, n, n) << '\n' << of(f.d, n, n);
  return out.str();
}

// f() with the heap armed: its requests are counted, and the one numbered
// refuse_at refused.
template <class F>
auto refusing(F f) {
  armed = true;
  auto result = f();
  armed = false;
  return result;
}

struct refusal_case {
  const char* name;
  operation run;
};

// Runs op unrefused to learn its answer and how many requests it makes, then
// once with each request refused in turn.
void refuse_each_request(const refusal_case& c) {
  SCOPED_TRACE(c.name);
  requests = 0;
  refuse_at = 0;
  const std::string answer = c.run();
  const long long total = requests;
  ASSERT_NE(answer, "") << "the unrefused run must answer";
  for (long long k = 1; k <= total; ++k) {
    requests = 0;
    refuse_at = k;
    const std::string got = c.run();
    if (got != "") {
      EXPECT_EQ(got, answer) << "request " << k << " of " << total << " refused";
    }
  }
}

class HeapRefusal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!EXACT_LINALG_OWN_HEAP) GTEST_SKIP() << "the heap is the sanitizer's";
  }
};

TEST_F(HeapRefusal, RegressionNoResultComesBackWithRowsMissing) {
  // Rational, complex and wide entries, so that every width of the
  // elimination and every way of reading entries is reached.
  const std::string square = "| (1/2) | 2+i | -3 |\n| 4 | (5/3) | i |\n| 7 | 8 | (9/7)-2i |";
  // Determinant 1: its cofactors leave 64 bits, its inverse does not.
  const std::string whole =
      "| 4611686018427387904 | 4611686018427387905 |  |\n"
      "| 4611686018427387903 | 4611686018427387904 |  |\n"
      "|  |  | 1 |";
  const std::string deficient = "| 1 | 2 | 3 | 4 |\n| 2 | 4 | 6 | 8 |\n| 1 | 0 | 1 | 0 |";
  const std::string column = "| 1 |\n| i |\n| (2/3) |";
  matrix big(40, 40);  // a product whose scratch is on the heap
  for (long long i = 0; i < 40; ++i) {
    for (long long j = 0; j < 40; ++j) big.set_entry(i, j, cnumber((i * 7 + j) % 11 - 5, 0));
  }
  const matrix sq = parse(square);
  const matrix wh = parse(whole);
  const matrix de = parse(deficient);
  const matrix co = parse(column);
  const std::vector<refusal_case> cases = {
      {"matrix(3, 4)", [] { return of(refusing([] { return matrix(3, 4); }), 3, 4); }},
      {"identity", [] { return of(refusing([] { return identity(6); }), 6, 6); }},
      {"copy_of", [&] { return of(refusing([&] { return copy_of(sq); }), 3, 3); }},
      {"transpose", [&] { return of(refusing([&] { return transpose(de); }), 4, 3); }},
      {"conjugate_transpose",
       [&] { return of(refusing([&] { return conjugate_transpose(sq); }), 3, 3); }},
      {"sum", [&] { return of(refusing([&] { return sq + wh; }), 3, 3); }},
      {"difference", [&] { return of(refusing([&] { return sq - wh; }), 3, 3); }},
      {"product", [&] { return of(refusing([&] { return sq * wh; }), 3, 3); }},
      {"product 40 x 40", [&] { return of(refusing([&] { return big * big; }), 40, 40); }},
      {"times a scalar", [&] { return of(refusing([&] { return sq * cnumber(2, -1); }), 3, 3); }},
      {"scalar times", [&] { return of(refusing([&] { return cnumber(0, 1) * sq; }), 3, 3); }},
      {"+=",
       [&] {
         matrix a = copy_of(sq);
         refusing([&] {
           a += wh;
           return 0;
         });
         return of(a, 3, 3);
       }},
      {"*=",
       [&] {
         matrix a = copy_of(sq);
         refusing([&] {
           a *= wh;
           return 0;
         });
         return of(a, 3, 3);
       }},
      {"trace", [&] { return of(refusing([&] { return trace(sq); })); }},
      {"determinant", [&] { return of(refusing([&] { return determinant(sq); })); }},
      {"determinant wide", [&] { return of(refusing([&] { return determinant(wh); })); }},
      {"rank",
       [&] {
         const long long r = refusing([&] { return rank(de); });
         return r < 0 ? std::string() : std::to_string(r);
       }},
      {"rref", [&] { return of(refusing([&] { return rref(sq); }), 3, 3); }},
      {"rref deficient", [&] { return of(refusing([&] { return rref(de); }), 3, 4); }},
      {"inverse", [&] { return of(refusing([&] { return inverse(sq); }), 3, 3); }},
      {"inverse wide", [&] { return of(refusing([&] { return inverse(wh); }), 3, 3); }},
      {"solve", [&] { return of(refusing([&] { return solve(sq, co); }), 3, 1); }},
      {"solve many", [&] { return of(refusing([&] { return solve(de, co); }), 4, 1); }},
      {"nullspace", [&] { return of(refusing([&] { return nullspace(de); }), 4, 2); }},
      {"read",
       [&] {
         std::istringstream in(square);
         matrix m(0, 0);
         refusing([&] {
           in >> m;
           return 0;
         });
         return in.fail() ? std::string() : of(m, 3, 3);
       }},
      {"vector sum",
       [] {
         vector v(5);
         v[2] = cnumber(1, 2);
         const vector w = refusing([&] { return v + v; });
         if (w.size() == 0) return std::string();
         std::ostringstream out;
         out << w;
         return out.str();
       }},
      {"vector times a scalar",
       [] {
         vector v(5);
         v[2] = cnumber(1, 2);
         const vector w = refusing([&] { return v * cnumber(0, 1); });
         if (w.size() == 0) return std::string();
         std::ostringstream out;
         out << w;
         return out.str();
       }},
      {"dot",
       [] {
         vector v(3);
         vector w(3);
         v[0] = cnumber(fraction(1, 3), fraction(2));
         w[0] = cnumber(fraction(5), fraction(-1, 7));
         // Partial sums beyond 64 bits, a total within.
         v[1] = cnumber(4611686018427387904LL, 0);
         w[1] = cnumber(1, 0);
         v[2] = cnumber(4611686018427387904LL, 0);
         w[2] = cnumber(-1, 0);
         return of(refusing([&] { return dot(v, w); }));
       }},
  };
  for (const refusal_case& c : cases) refuse_each_request(c);
}

// A refused request in eigenvalues left its remainder empty: the first one
// (vector(1)) was then written through, and the last (the remainder's
// vector) gave exact with no remainder, which diagonalize took for a factor
// without roots (not_diagonalizable).
TEST_F(HeapRefusal, RegressionEigenvaluesSayNoRoomNeverAnEmptyRemainder) {
  const matrix twice_one = parse("| 2 | 1 | 1 |\n| 1 | 2 | 1 |\n| 1 | 1 | 2 |");
  const matrix rootless = parse("|  | 2 |\n| 1 |  |");   // x^2 - 2
  const matrix rotation = parse("|  | -1 |\n| 1 |  |");  // -i and i
  const std::vector<refusal_case> cases = {
      {"eigenvalues", [&] { return of(refusing([&] { return eigenvalues(twice_one); })); }},
      {"eigenvalues rootless", [&] { return of(refusing([&] { return eigenvalues(rootless); })); }},
      {"eigenvalues rotation", [&] { return of(refusing([&] { return eigenvalues(rotation); })); }},
      {"diagonalize", [&] { return of(refusing([&] { return diagonalize(twice_one); }), 3); }},
      {"diagonalize rotation",
       [&] { return of(refusing([&] { return diagonalize(rotation); }), 2); }},
      {"diagonalize rootless",
       [&] { return of(refusing([&] { return diagonalize(rootless); }), 2); }},
  };
  for (const refusal_case& c : cases) refuse_each_request(c);
}

// The basis of a matrix of independent columns, cols x 0, came back exact
// and 0 x 0 where the heap refused its block.
TEST_F(HeapRefusal, RegressionNullspaceOfIndependentColumnsKeepsItsShape) {
  const matrix one = parse("| 1 |");
  const matrix column = parse("| 1 |\n| i |");
  const std::vector<refusal_case> cases = {
      {"nullspace", [&] { return of(refusing([&] { return nullspace(one); }), 1, 0); }},
      {"general_solution",
       [&] { return of(refusing([&] { return general_solution(one, one); }), 1, 1, 0); }},
      {"left_nullspace",
       [&] { return of(refusing([&] { return left_nullspace(column); }), 2, 1); }},
      {"eigenvectors",
       [&] { return of(refusing([&] { return eigenvectors(one, cnumber(2, 0)); }), 1, 0); }},
  };
  for (const refusal_case& c : cases) refuse_each_request(c);
}

// Every public function the first test leaves out.
TEST_F(HeapRefusal, RegressionEveryOtherOperationAnswersWholeOrNot) {
  const matrix sq = parse("| (1/2) | 2+i | -3 |\n| 4 | (5/3) | i |\n| 7 | 8 | (9/7)-2i |");
  const matrix de = parse("| 1 | 2 | 3 | 4 |\n| 2 | 4 | 6 | 8 |\n| 1 | 0 | 1 | 0 |");
  const matrix co = parse("| 1 |\n| i |\n| (2/3) |");
  const matrix twice_one = parse("| 2 | 1 | 1 |\n| 1 | 2 | 1 |\n| 1 | 1 | 2 |");
  const matrix ones = parse("| 1 | 1 | 1 |\n| 1 | 1 | 1 |\n| 1 | 1 | 1 |");
  const std::vector<refusal_case> cases = {
      {"submatrix", [&] { return of(refusing([&] { return submatrix(de, 1, 1, 2, 3); }), 2, 3); }},
      {"hstack", [&] { return of(refusing([&] { return hstack(sq, co); }), 3, 4); }},
      {"vstack", [&] { return of(refusing([&] { return vstack(sq, twice_one); }), 6, 3); }},
      {"kronecker", [&] { return of(refusing([&] { return kronecker(co, sq); }), 9, 3); }},
      {"hadamard", [&] { return of(refusing([&] { return hadamard(sq, sq); }), 3, 3); }},
      {"-=",
       [&] {
         matrix a = copy_of(sq);
         refusing([&] {
           a -= de;  // a shape mismatch: 0 x 0 whether refused or not
           a = copy_of(sq);
           a -= twice_one;
           return 0;
         });
         return of(a, 3, 3);
       }},
      {"*= a scalar",
       [&] {
         matrix a = copy_of(sq);
         refusing([&] {
           a *= cnumber(fraction(1, 3), fraction(2));
           return 0;
         });
         return of(a, 3, 3);
       }},
      {"multiply afresh",
       [&] {
         matrix out(0, 0);
         refusing([&] {
           multiply(sq, de, out);
           return 0;
         });
         return of(out, 3, 4);
       }},
      {"rref_with_pivots",
       [&] { return of(refusing([&] { return rref_with_pivots(de); }), 3, 4); }},
      {"column_space", [&] { return of(refusing([&] { return column_space(de); }), 3, 2); }},
      {"row_space", [&] { return of(refusing([&] { return row_space(de); }), 2, 4); }},
      {"left_nullspace", [&] { return of(refusing([&] { return left_nullspace(de); }), 3, 1); }},
      {"general_solution many",
       [&] { return of(refusing([&] { return general_solution(de, co); }), 4, 1, 2); }},
      {"lu", [&] { return of(refusing([&] { return lu(sq); }), 3, 3); }},
      {"lu deficient", [&] { return of(refusing([&] { return lu(de); }), 3, 4); }},
      {"adjugate", [&] { return of(refusing([&] { return adjugate(sq); }), 3, 3); }},
      {"adjugate singular", [&] { return of(refusing([&] { return adjugate(ones); }), 3, 3); }},
      {"power", [&] { return of(refusing([&] { return power(sq, 5); }), 3, 3); }},
      {"power of the inverse", [&] { return of(refusing([&] { return power(sq, -2); }), 3, 3); }},
      {"power 0", [&] { return of(refusing([&] { return power(sq, 0); }), 3, 3); }},
      {"charpoly", [&] { return of(refusing([&] { return charpoly(sq); }), 4); }},
      {"minpoly", [&] { return of(refusing([&] { return minpoly(twice_one); }), 3); }},
      {"minpoly complex", [&] { return of(refusing([&] { return minpoly(sq); }), 4); }},
      {"eigenvalues complex", [&] { return of(refusing([&] { return eigenvalues(sq); })); }},
      {"eigenvectors",
       [&] { return of(refusing([&] { return eigenvectors(twice_one, cnumber(1, 0)); }), 3, 2); }},
  };
  for (const refusal_case& c : cases) refuse_each_request(c);
}

// Past the fraction-free sizes, where the answers come from word primes:
// a rank refused on the way was read as a rank of -1, below every other.
TEST_F(HeapRefusal, RegressionARefusedRankIsNoRank) {
  // Singular by its zero last row, sparse enough for the ranks to be
  // peeled, and consistent with b.
  matrix sparse(9, 9);
  matrix b(9, 1);
  for (long long i = 0; i < 8; ++i) {
    sparse.set_entry(i, i, cnumber(i + 1, 0));
    b.set_entry(i, 0, cnumber(1, 0));
  }
  const matrix rank_two = parse("| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n| 7 | 8 | 9 |");
  // Dense, of determinant 1: l u with l and u unit triangular.
  matrix l(17, 17);
  matrix u(17, 17);
  matrix column(17, 1);
  for (long long i = 0; i < 17; ++i) {
    for (long long j = 0; j < 17; ++j) {
      const cnumber z((i * 7 + j * 3) % 3 - 1, 0);
      l.set_entry(i, j, i == j ? cnumber(1, 0) : i > j ? z : cnumber(0, 0));
      u.set_entry(i, j, i == j ? cnumber(1, 0) : i < j ? z : cnumber(0, 0));
    }
    column.set_entry(i, 0, cnumber(i % 3, 1));
  }
  const matrix big = l * u;
  const std::vector<refusal_case> cases = {
      {"solve singular sparse",
       [&] { return of(refusing([&] { return solve(sparse, b); }), 9, 1); }},
      {"adjugate of rank n - 1",
       [&] { return of(refusing([&] { return adjugate(rank_two); }), 3, 3); }},
      {"nullspace 17 x 17", [&] { return of(refusing([&] { return nullspace(big); }), 17, 0); }},
      {"rref 17 x 17", [&] { return of(refusing([&] { return rref(big); }), 17, 17); }},
      {"inverse 17 x 17", [&] { return of(refusing([&] { return inverse(big); }), 17, 17); }},
      {"solve 17 x 17", [&] { return of(refusing([&] { return solve(big, column); }), 17, 1); }},
      {"general_solution 17 x 17",
       [&] { return of(refusing([&] { return general_solution(big, column); }), 17, 1, 0); }},
      {"determinant 17 x 17", [&] { return of(refusing([&] { return determinant(big); })); }},
      {"rank 17 x 17",
       [&] {
         const long long r = refusing([&] { return rank(big); });
         return r < 0 ? std::string() : std::to_string(r);
       }},
      {"charpoly 17 x 17", [&] { return of(refusing([&] { return charpoly(big); }), 18); }},
      {"eigenvalues 17 x 17", [&] { return of(refusing([&] { return eigenvalues(big); })); }},
      {"adjugate 17 x 17", [&] { return of(refusing([&] { return adjugate(big); }), 17, 17); }},
      {"minpoly 17 x 17", [&] { return of(refusing([&] { return minpoly(big); }), 18); }},
      {"diagonalize 17 x 17", [&] { return of(refusing([&] { return diagonalize(big); }), 17); }},
      {"lu 17 x 17", [&] { return of(refusing([&] { return lu(big); }), 17, 17); }},
      {"power 17 x 17", [&] { return of(refusing([&] { return power(big, 3); }), 17, 17); }},
      {"column_space 17 x 17",
       [&] { return of(refusing([&] { return column_space(big); }), 17, 17); }},
      {"left_nullspace 17 x 17",
       [&] { return of(refusing([&] { return left_nullspace(big); }), 17, 0); }},
  };
  for (const refusal_case& c : cases) refuse_each_request(c);
}

// A shape whose blocks are refused used to keep its counts, and the work
// then walked 2^34 or 2^63 columns of nothing.
TEST(HugeShapes, RegressionRefusedShapesCostNothing) {
  const matrix wide(2, 1LL << 34);
  EXPECT_EQ(rank(wide), 0);
  EXPECT_TRUE(matrix(2, 1LL << 40) == matrix(2, 1LL << 40));
  std::ostringstream out;
  out << matrix(1, LLONG_MAX);
  EXPECT_EQ(out.str(), "");
  // Operands of no rows with huge column counts, whose sums of counts
  // overflow: answered without asking the heap for them.
  const matrix flat(0, LLONG_MAX);
  EXPECT_EQ(rank(flat), 0);
  EXPECT_EQ(solve(flat, flat).status, outcome::too_large);
  EXPECT_EQ(rref(flat).status, outcome::exact);
  EXPECT_EQ((matrix(3, 0) * matrix(0, LLONG_MAX)).get_num_rows(), 0);
}

// a(3, 1) times b(1, 2^63 - 1) took a stack buffer for a scratch size that
// wrapped around to 1.
TEST(HugeShapes, RegressionProductScratchSizeDoesNotWrap) {
  matrix a(3, 1);
  matrix b(1, LLONG_MAX);
  const matrix p = a * b;
  EXPECT_EQ(p.get_num_rows(), 0);
  EXPECT_EQ(p.get_num_cols(), 0);
}

}  // namespace
