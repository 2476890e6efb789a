// exact-linalg: exact linear algebra from the command line. Reads matrices
// (the boxed layout, plain rows or brackets) from files or standard input,
// answers one command with the library and writes the answer in one of
// four formats; --steps shows the elimination by hand.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exact_linalg/algebra/algebra.hpp>
#ifdef EXACT_LINALG_CLI_BIG
#include <exact_linalg/big/big.hpp>
#endif
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "heap_watch.hpp"
#include "input.hpp"
#include "output.hpp"
#include "standard_output.hpp"
#include "steps.hpp"

#ifndef EXACT_LINALG_VERSION
#define EXACT_LINALG_VERSION "unknown"
#endif

namespace {

namespace cli = exact_linalg_cli;

// The exit statuses, as --help and cli/README.md list them.
enum status : int {
  answered = 0,
  no_answer = 1,  // singular, inconsistent, not diagonalizable: a sentence on stdout
  usage_error = 2,
  bad_input = 3,
  no_64_bit_answer = 4,
  no_memory = 5,    // the heap gave out, or an input or answer past the program's limits
  write_failed = 6  // standard output could not be written
};

// What each command takes: its operands (1, 2 for a product, 0 for a system
// given as [A | b] or as A and b), whether it needs a square matrix, and
// whether --steps shows its elimination.
struct command_info {
  std::string_view name;
  int operands;
  bool square;
  bool steps;
  std::string_view summary;
};

constexpr command_info commands[] = {
    {"det", 1, true, true, "the determinant"},
    {"rank", 1, false, true, "the rank"},
    {"trace", 1, true, false, "the sum of the diagonal"},
    {"transpose", 1, false, false, "the transpose"},
    {"rref", 1, false, true, "the reduced row echelon form"},
    {"inverse", 1, true, true, "the inverse (status 1 for a singular matrix)"},
    {"solve", 0, false, true, "a solution x of A x = b (status 1 where there is none)"},
    {"nullspace", 1, false, false, "a basis of { x : A x = 0 }, as columns"},
    {"product", 2, false, false, "the product A B of two matrices"},
    {"lu", 1, false, false, "P A = L U, the pivots as by hand"},
    {"adjugate", 1, true, false, "the adjugate: A adj(A) = det(A) I"},
    {"power", 1, true, false, "A^K for a whole K, negative too (after the command)"},
    {"column-space", 1, false, false, "a basis of the column space: A's pivot columns"},
    {"row-space", 1, false, false, "a basis of the row space: the nonzero rows of the RREF"},
    {"left-nullspace", 1, false, false, "a basis of { y : y^T A = 0 }, as columns"},
    {"general-solution", 0, false, false, "every solution of A x = b, parametric"},
    {"charpoly", 1, true, false, "the characteristic polynomial det(x I - A)"},
    {"minpoly", 1, true, false, "the minimal polynomial"},
    {"eigenvalues", 1, true, false, "the Gaussian rational eigenvalues, with multiplicities"},
    {"diagonalize", 1, true, false, "A P = P D (status 1 where A is not diagonalizable)"},
};

const command_info* find_command(std::string_view name) {
  for (const command_info& c : commands) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

void print_help(std::ostream& os) {
  os << "Usage: exact-linalg COMMAND [OPTIONS] [FILE ...]\n"
        "Exact linear algebra over the rationals and the Gaussian rationals.\n"
        "Reads the matrices from each FILE, or from standard input for '-' or no FILE.\n\n"
        "Commands:\n";
  for (const command_info& c : commands) {
    std::string name(c.name);
    if (c.name == "power") name += " K";
    os << "  " << name << std::string(18 - name.size(), ' ') << c.summary << '\n';
  }
  os << "\nOptions:\n"
        "  --format FORMAT   text (the boxed layout; the default), plain (rows that read\n"
        "                    back as input), latex (amsmath bmatrix) or markdown\n"
        "  --steps           Gauss-Jordan elimination by hand, every row operation shown\n"
        "                    (det, rank, rref, inverse, solve)\n"
        "  --help            this help; COMMAND --help for one command\n"
        "  --version         the version\n\n"
        "Input, told apart by each matrix's first character:\n"
        "  the boxed layout  | 1 | 2 |         rows on their own lines\n"
        "  plain rows        1 2, or 1, 2      one row per line, '#' starts a comment,\n"
        "                                      a blank line ends a matrix; '|' between\n"
        "                                      A and b for solve\n"
        "  brackets          [[1, 2], [3, 4]]  or  [1 2; 3 4]\n"
        "Entries: 3  -2  3/4  (3/2)  0.25  1e-3  2+3i  -i  (1/2)+(1/3)i\n\n"
        "Examples:\n"
        "  printf '1 2\\n3 4\\n' | exact-linalg det\n"
        "  exact-linalg solve --steps system.txt       # A | b in plain rows\n"
        "  exact-linalg solve a.txt b.txt\n"
        "  exact-linalg power -2 --format latex a.txt\n"
        "  echo '[[2, 1], [1, 2]]' | exact-linalg diagonalize\n\n"
        "Exit status:\n"
        "  0  answered\n"
        "  1  no answer exists (singular, inconsistent, not diagonalizable): a sentence\n"
        "     on standard output says which\n"
        "  2  usage error\n"
        "  3  unreadable input, or a matrix the command cannot take; FILE:LINE:COLUMN:\n"
        "     on standard error says where\n"
        "  4  the answer has an entry with no 64-bit pair (too_large); built with the\n"
        "     big tier, det, rank, product, power, inverse and solve (of a nonsingular\n"
        "     square system) answer at any size\n"
        "  5  no memory: the heap gave out, or the input or the answer is past what one\n"
        "     input may make the program hold; 'no memory for ...' on standard error\n"
        "     (standard output may hold the part of the answer written before)\n"
        "  6  standard output could not be written; standard error says why\n";
}

void print_command_help(std::ostream& os, const command_info& c) {
  std::string name(c.name);
  if (c.name == "power") name += " K";
  os << "Usage: exact-linalg " << name << " [--format FORMAT]" << (c.steps ? " [--steps]" : "")
     << " [FILE ...]\n";
  std::string summary(c.summary);
  summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
  os << summary << ".\n";
  if (c.operands == 0) {
    os << "Takes [A | b] (plain rows with a '|' column), or A and b as two matrices:\n"
          "two files, or one input with a blank line between them.\n";
  } else if (c.operands == 2) {
    os << "Takes two matrices: two files, or one input with a blank line between them.\n";
  } else {
    os << "Takes one " << (c.square ? "square " : "") << "matrix.\n";
  }
  os << "Example:\n  printf '"
     << (c.operands == 0   ? "2 1 | 3\\n1 3 | 5"
         : c.operands == 2 ? "1 2\\n3 4\\n\\n5\\n6"
                           : "2 1\\n1 3")
     << "\\n' | exact-linalg " << c.name << (c.name == "power" ? " 3" : "") << '\n'
     << "Exit status: 0 answered, 1 no answer exists, 2 usage error, 3 unreadable input,\n"
        "4 no 64-bit answer, 5 no memory, 6 standard output not written.\n";
}

int usage(std::string_view message) {
  std::cerr << "exact-linalg: " << message << "\nTry 'exact-linalg --help'.\n";
  return usage_error;
}

// A matrix of the input with the name of the file it came from.
struct operand {
  cli::input_matrix m;
  std::string file;
};

struct parsed_input {
  std::vector<operand> operands;
  std::string last_file;
  cli::position end;
};

void report(const std::string& file, const cli::position& where, const std::string& message) {
  std::cerr << file << ':' << where.line << ':' << where.column << ": " << message << '\n';
}

// The most text the inputs of one run may hold, all files together: 256 MiB
// (a 2000 x 2000 matrix of 62-bit fractions is 160 MiB), and the most
// entries: 2^24, 512 MiB of them, held twice while the last matrix is made.
constexpr std::size_t input_limit = std::size_t{256} << 20;
constexpr long long input_entries = 1LL << 24;

// The text of file name (standard input for "-"), shown as shown, into
// text: answered, or a message and bad_input where it cannot be read,
// no_memory where it has more than room bytes.
int read_text(const std::string& name, const std::string& shown, std::size_t room,
              std::string& text) {
  std::FILE* const file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    const int error = errno;
    std::cerr << shown << ": " << std::strerror(error) << '\n';
    return bad_input;
  }
  // Closed on every way out, a refused append's too.
  const auto close = [](std::FILE* f) {
    if (f != stdin) std::fclose(f);
  };
  const std::unique_ptr<std::FILE, decltype(close)> closing(file, close);
  int error = 0;
  bool too_long = false;
  char chunk[1 << 16];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    if (got < sizeof chunk && std::ferror(file) != 0) error = errno != 0 ? errno : EIO;
    if (got > room - text.size()) {
      too_long = true;
      break;
    }
    text.append(chunk, got);
    if (got < sizeof chunk) break;
  }
  if (too_long) {
    std::cerr << shown << ": no memory for more than " << (input_limit >> 20)
              << " MiB of input, the most one run reads\n";
    return no_memory;
  }
  if (error != 0) {
    std::cerr << shown << ": " << std::strerror(error) << '\n';
    return bad_input;
  }
  return answered;
}

// Reads every matrix of the inputs; answered, or a message and the status
// where one cannot be read.
int read_inputs(const std::vector<std::string>& files, parsed_input& out) {
  std::vector<std::string> names = files;
  if (names.empty()) names.emplace_back("-");
  std::size_t before = 0;        // the text of the files before this one
  long long entries_before = 0;  // and their entries
  for (const std::string& name : names) {
    const std::string shown = name == "-" ? "<stdin>" : name;
    try {
      std::string text;
      if (const int s = read_text(name, shown, input_limit - before, text); s != answered) return s;
      before += text.size();
      cli::input_result read = cli::read_matrices(text, input_entries - entries_before);
      if (read.error) {
        report(shown, read.error->where, read.error->message);
        return read.error->fault == cli::input_fault::no_memory ? no_memory : bad_input;
      }
      for (cli::input_matrix& m : read.matrices) {
        entries_before += m.value.get_num_rows() * m.value.get_num_cols();
        out.operands.push_back({std::move(m), shown});
      }
      out.last_file = shown;
      out.end = read.end;
    } catch (const std::bad_alloc&) {
      std::cerr << shown << ": no memory for the matrices of this input\n";
      return no_memory;
    }
  }
  return answered;
}

std::string shape(const matrix& m) {
  return std::to_string(m.get_num_rows()) + " x " + std::to_string(m.get_num_cols());
}

bool all_valued(const matrix& m) {
  for (long long r = 0; r < m.get_num_rows(); ++r) {
    for (long long c = 0; c < m.get_num_cols(); ++c) {
      if (!m.get_entry(r, c).has_value()) return false;
    }
  }
  return true;
}

// The library's too_large: an entry with no 64-bit pair (what says which),
// or work the heap had no room for. A refusal seen by the heap watch says
// which it was; where the heap is not watched (under a sanitizer) it is
// taken as the first.
int too_large(std::string_view what) {
  if (cli::heap_refused()) {
    std::cerr << "exact-linalg: no memory for the answer: the heap refused a request\n";
    return no_memory;
  }
  std::cerr << "exact-linalg: no 64-bit answer: " << what << '\n';
  return no_64_bit_answer;
}

// The most entries one answer may have: 2^25, 1 GiB of entries. Answers are
// checked against it before they are asked for, so that one too large for
// any heap is refused at once rather than after the machine's memory.
constexpr long long answer_limit = 1LL << 25;

bool past_limit(long long rows, long long cols) {
  return rows > 0 && cols > 0 && cols > answer_limit / rows;
}

// no_memory, and a message naming what with its rows x cols entries.
int no_room(std::string_view what, long long rows, long long cols) {
  std::cerr << "exact-linalg: no memory for " << what << " of " << rows << " x " << cols
            << " entries, more than the " << answer_limit << " one answer may hold\n";
  return no_memory;
}

int none(cli::writer& w, std::string_view sentence) {
  w.sentence(sentence);
  return no_answer;
}

// A basis, or the sentence that the subspace is {0}.
int basis(cli::writer& w, const matrix_result& r, std::string_view name) {
  if (r.status != outcome::exact)
    return too_large(std::string(name) + " has an entry with no pair");
  if (r.value.get_num_rows() == 0 || r.value.get_num_cols() == 0) {
    w.sentence("The " + std::string(name) + " is {0}: its basis is empty.");
    return answered;
  }
  w.matrix_value(r.value);
  return answered;
}

// The elimination of m, each step written as it is made (with the running
// factor of the determinant for det), a "|" before column bar where bar >= 0.
cli::elimination_trace traced(cli::writer& w, const matrix& m, long long pivot_cols, long long bar,
                              bool det) {
  w.steps_begin(m, bar);
  cli::elimination_trace t = cli::gauss_jordan(
      m, pivot_cols, [&](const cli::row_operation& op, const matrix& after, const cnumber& d) {
        w.step(op, after, bar, det ? std::optional<cnumber>(d) : std::nullopt);
      });
  w.steps_end();
  return t;
}

// answered, or the sentence and no_64_bit_answer where a trace stopped on an
// entry with no pair.
int trace_status(cli::writer& w, const cli::elimination_trace& t) {
  if (t.fits) return answered;
  w.sentence("The last step has an entry with no 64-bit pair: there is no 64-bit answer.");
  return no_64_bit_answer;
}

// The first column, counted from 1, that has no pivot.
long long first_free_column(const cli::elimination_trace& t) {
  long long c = 0;
  for (const long long p : t.pivots) {
    if (p != c) break;
    ++c;
  }
  return c + 1;
}

// x = particular + directions t, as a parametric line where b has one
// column and as the two matrices otherwise.
void write_solutions(cli::writer& w, const matrix& particular, const matrix& directions) {
  if (particular.get_num_cols() == 1) {
    w.solution(particular, directions);
    return;
  }
  w.labeled("particular", particular);
  if (directions.get_num_cols() > 0) w.labeled("directions", directions);
}

struct options {
  const command_info* command = nullptr;
  cli::format form = cli::format::text;
  bool steps = false;
  bool help = false;
  std::optional<long long> k;
  std::vector<std::string> files;
};

bool whole_number(const std::string& s, long long& k) {
  std::istringstream is(s);
  is >> k;
  return !is.fail() && is.peek() == std::char_traits<char>::eof() && !s.empty() && s[0] != '+';
}

class program {
 public:
  program(const options& o, parsed_input& in) : o_(o), in_(in), w_(std::cout, o.form) {}

  int run() {
    const std::string_view name = o_.command->name;
    const int wanted = o_.command->operands;
    if (wanted == 0) return system(name == "solve");
    if (!want(static_cast<std::size_t>(wanted))) return bad_input;
    const matrix& a = in_.operands[0].m.value;
    if (in_.operands[0].m.bar >= 0) {
      return at(0, std::string(name) + " takes a matrix with no '|' column");
    }
    if (o_.command->square && a.get_num_rows() != a.get_num_cols()) {
      return at(0, std::string(name) + " needs a square matrix; this one is " + shape(a));
    }
    if (any_wide()) return wide_answer(name);
    if (name == "det") return det(a);
    if (name == "rank") return rank_of(a);
    if (name == "trace") return trace_of(a);
    if (name == "transpose") return matrix_answer(transpose(a), "the transpose");
    if (name == "rref") return rref_of(a);
    if (name == "inverse") return inverse_of(a);
    if (name == "nullspace") return null_basis(a, false);
    if (name == "product") return product(a);
    if (name == "lu") return lu_of(a);
    if (name == "adjugate") return result_answer(adjugate(a), "the adjugate");
    if (name == "power") return power_of(a);
    if (name == "column-space") return basis(w_, column_space(a), "column space");
    if (name == "row-space") return basis(w_, row_space(a), "row space");
    if (name == "left-nullspace") return null_basis(a, true);
    if (name == "charpoly") return polynomial(charpoly(a), "the characteristic polynomial");
    if (name == "minpoly") return polynomial(minpoly(a), "the minimal polynomial");
    if (name == "eigenvalues") return eigenvalues_of(a);
    return diagonalize_of(a);
  }

 private:
  // An error about operand k, at the place it began.
  int at(std::size_t k, const std::string& message) {
    report(in_.operands[k].file, in_.operands[k].m.where, message);
    return bad_input;
  }
  // Whether an operand has an entry read past the 64-bit pairs.
  bool any_wide() const {
#ifdef EXACT_LINALG_CLI_BIG
    for (const auto& operand : in_.operands) {
      if (!operand.m.wide.empty()) return true;
    }
#endif
    return false;
  }

  // The answer for operands with entries past the 64-bit pairs: through the
  // big tier for the commands it answers, no_64_bit_answer for the rest.
  int wide_answer(std::string_view name) {
#ifdef EXACT_LINALG_CLI_BIG
    if (!o_.steps) {
      if (name == "det") return big_det();
      if (name == "rank") return big_rank();
      if (name == "product") return big_product();
      if (name == "power") return big_power();
      if (name == "inverse") return big_inverse();
    }
#endif
    return too_large(std::string(name) + (o_.steps ? " --steps" : "") +
                     " takes entries with 64-bit pairs, and an entry has none");
  }

#ifdef EXACT_LINALG_CLI_BIG
  // Operand k at its full size: its 64-bit entries and the wide ones.
  big_matrix big_operand(std::size_t k) const {
    const cli::input_matrix& m = in_.operands[k].m;
    const long long cols = m.value.get_num_cols();
    big_matrix b(m.value);
    if (b.get_num_rows() != m.value.get_num_rows() || b.get_num_cols() != cols) {
      throw std::bad_alloc();
    }
    for (const auto& [place, z] : m.wide) b[place / cols][place % cols] = z;
    return b;
  }
  // The big tier's answers: each 1/0 or too_large only where the heap had
  // no room.
  int big_det() {
    const big_cnumber d = determinant(big_operand(0));
    if (!d.get_r().has_value()) return too_large("no room for the determinant's work");
    w_.number(d);
    return answered;
  }
  int big_rank() {
    const long long r = rank(big_operand(0));
    if (r < 0) return too_large("no room for the work");
    w_.whole(r);
    return answered;
  }
  int big_product() {
    const matrix& a = in_.operands[0].m.value;
    const matrix& b = in_.operands[1].m.value;
    if (const std::optional<int> refused = product_refused(a, b)) return *refused;
    const big_matrix p = big_operand(0) * big_operand(1);
    if (p.get_num_rows() != a.get_num_rows() || p.get_num_cols() != b.get_num_cols()) {
      return too_large("no room for the product");
    }
    w_.matrix_value(p);
    return answered;
  }
  int big_power() {
    if (!o_.k) return usage("power needs the exponent K: exact-linalg power K [FILE ...]");
    const big_matrix_result r = power(big_operand(0), *o_.k);
    if (r.status == outcome::singular) {
      return none(w_, "The matrix is singular: it has no negative powers.");
    }
    if (r.status != outcome::exact) return too_large("no room for the power");
    w_.matrix_value(r.value);
    return answered;
  }
  // The one solution of a square system, [A | b] split at bar where bar >=
  // 0, else A and b: through the big tier. A singular A has no answer here
  // (the 64-bit tier, which tells not_unique from inconsistent, had none).
  int big_solve(long long bar) {
    big_matrix a(0, 0);
    big_matrix b(0, 0);
    if (bar >= 0) {
      const big_matrix ab = big_operand(0);
      const long long rows = ab.get_num_rows();
      a = big_matrix(rows, bar);
      b = big_matrix(rows, ab.get_num_cols() - bar);
      if (a.get_num_rows() != rows || b.get_num_rows() != rows) throw std::bad_alloc();
      for (long long i = 0; i < rows; ++i) {
        for (long long j = 0; j < ab.get_num_cols(); ++j) {
          (j < bar ? a[i][j] : b[i][j - bar]) = ab[i][j];
        }
      }
    } else {
      a = big_operand(0);
      b = big_operand(1);
    }
    const big_matrix_result x = solve(a, b);
    if (x.status != outcome::exact) return too_large("the solution has an entry with no pair");
    w_.matrix_value(x.value);
    return answered;
  }
  int big_inverse() {
    const big_matrix_result r = inverse(big_operand(0));
    if (r.status == outcome::singular) {
      return none(w_, "The matrix is singular: it has no inverse.");
    }
    if (r.status != outcome::exact) return too_large("no room for the inverse");
    w_.matrix_value(r.value);
    return answered;
  }
#endif

  // Exactly count matrices, or a message.
  bool want(std::size_t count) {
    const std::size_t have = in_.operands.size();
    if (have < count) {
      report(in_.last_file, in_.end,
             "missing a matrix: " + std::string(o_.command->name) + " takes " +
                 std::to_string(count) + ", the input has " + std::to_string(have));
      return false;
    }
    if (have > count) {
      at(count, "one matrix too many: " + std::string(o_.command->name) + " takes " +
                    std::to_string(count));
      return false;
    }
    return true;
  }

  // The nullspace (the left nullspace where left) of a: its basis has
  // n - rank(a) columns of n entries, known before the basis is asked for.
  int null_basis(const matrix& a, bool left) {
    const long long n = left ? a.get_num_rows() : a.get_num_cols();
    const long long r = rank(a);
    if (r < 0) return too_large("the rank has no answer");
    if (past_limit(n, n - r)) {
      return no_room(left ? "the left nullspace's basis" : "the nullspace's basis", n, n - r);
    }
    if (left) return basis(w_, left_nullspace(a), "left nullspace");
    return basis(w_, nullspace(a), "nullspace");
  }

  int matrix_answer(const matrix& m, std::string_view what) {
    if (!all_valued(m)) return too_large(std::string(what) + " has an entry with no pair");
    w_.matrix_value(m);
    return answered;
  }
  int result_answer(const matrix_result& r, std::string_view what) {
    if (r.status != outcome::exact)
      return too_large(std::string(what) + " has an entry with no pair");
    w_.matrix_value(r.value);
    return answered;
  }

  int det(const matrix& a) {
    if (o_.steps) {
      const cli::elimination_trace t = traced(w_, a, a.get_num_cols(), -1, true);
      if (const int s = trace_status(w_, t); s != answered) return s;
      const cnumber d = cli::traced_determinant(t);
      if (d == 0) {
        w_.sentence("Column " + std::to_string(first_free_column(t)) +
                    " has no pivot, so det(A) = 0.");
      } else {
        w_.sentence("The matrix is now I, so det(A) = " + cli::text_of(d) + ".");
      }
      w_.number(d);
      return answered;
    }
    const cnumber d = determinant(a);
#ifdef EXACT_LINALG_CLI_BIG
    if (!d.has_value() && !cli::heap_refused()) return big_det();
#endif
    if (!d.has_value()) return too_large("the determinant has a part with no pair");
    w_.number(d);
    return answered;
  }

  int rank_of(const matrix& a) {
    if (o_.steps) {
      const cli::elimination_trace t = traced(w_, a, a.get_num_cols(), -1, false);
      if (const int s = trace_status(w_, t); s != answered) return s;
      const auto r = static_cast<long long>(t.pivots.size());
      w_.sentence(std::to_string(r) + (r == 1 ? " pivot" : " pivots") +
                  ", so rank(A) = " + std::to_string(r) + ".");
      w_.whole(r);
      return answered;
    }
    const long long r = rank(a);
    if (r < 0) return too_large("no room for the work");
    w_.whole(r);
    return answered;
  }

  int trace_of(const matrix& a) {
    const cnumber t = trace(a);
    if (!t.has_value()) return too_large("the trace has a part with no pair");
    w_.number(t);
    return answered;
  }

  int rref_of(const matrix& a) {
    if (o_.steps) {
      const cli::elimination_trace t = traced(w_, a, a.get_num_cols(), -1, false);
      if (const int s = trace_status(w_, t); s != answered) return s;
      w_.sentence("The reduced row echelon form:");
      w_.matrix_value(t.result);
      return answered;
    }
    return result_answer(rref(a), "the reduced row echelon form");
  }

  int inverse_of(const matrix& a) {
    const long long n = a.get_num_rows();
    if (o_.steps) {
      const matrix start = hstack(a, cli::held(identity(n), n, n));
      cli::held(start, n, 2 * n);
      const cli::elimination_trace t = traced(w_, start, n, n, false);
      if (const int s = trace_status(w_, t); s != answered) return s;
      if (static_cast<long long>(t.pivots.size()) < n) {
        return none(w_, "Column " + std::to_string(first_free_column(t)) +
                            " has no pivot: the matrix is singular and has no inverse.");
      }
      w_.sentence("The left half is I, so the right half is the inverse:");
      w_.matrix_value(cli::held(submatrix(t.result, 0, n, n, n), n, n));
      return answered;
    }
    const matrix_result r = inverse(a);
    if (r.status == outcome::singular) {
      return none(w_, "The matrix is singular: it has no inverse.");
    }
#ifdef EXACT_LINALG_CLI_BIG
    if (r.status != outcome::exact && !cli::heap_refused()) return big_inverse();
#endif
    return result_answer(r, "the inverse");
  }

  // The status, after its message, where b cannot be a's right factor or
  // their product is past what one answer may hold; none where it can be made.
  std::optional<int> product_refused(const matrix& a, const matrix& b) {
    if (in_.operands[1].m.bar >= 0) return at(1, "product takes a matrix with no '|' column");
    if (a.get_num_cols() != b.get_num_rows()) {
      return at(1, "this matrix is " + shape(b) + "; the first is " + shape(a) + ", so it needs " +
                       std::to_string(a.get_num_cols()) + " rows");
    }
    if (past_limit(a.get_num_rows(), b.get_num_cols())) {
      return no_room("the product", a.get_num_rows(), b.get_num_cols());
    }
    return std::nullopt;
  }

  int product(const matrix& a) {
    const matrix& b = in_.operands[1].m.value;
    if (const std::optional<int> refused = product_refused(a, b)) return *refused;
    const matrix p = a * b;
    if (p.get_num_rows() != a.get_num_rows() || p.get_num_cols() != b.get_num_cols()) {
      return too_large("no room for the product");
    }
#ifdef EXACT_LINALG_CLI_BIG
    if (!all_valued(p) && !cli::heap_refused()) return big_product();
#endif
    return matrix_answer(p, "the product");
  }

  int lu_of(const matrix& a) {
    // P and L are m x m, U is as a.
    if (past_limit(a.get_num_rows(), a.get_num_rows())) {
      return no_room("L", a.get_num_rows(), a.get_num_rows());
    }
    const lu_result r = lu(a);
    if (r.status != outcome::exact) return too_large("an entry of L or U has no pair");
    w_.labeled("P", r.p);
    w_.labeled("L", r.l);
    w_.labeled("U", r.u);
    return answered;
  }

  int power_of(const matrix& a) {
    if (!o_.k) return usage("power needs the exponent K: exact-linalg power K [FILE ...]");
    const matrix_result r = power(a, *o_.k);
    if (r.status == outcome::singular) {
      return none(w_, "The matrix is singular: it has no negative powers.");
    }
#ifdef EXACT_LINALG_CLI_BIG
    if (r.status != outcome::exact && !cli::heap_refused()) return big_power();
#endif
    return result_answer(r, "the power");
  }

  int polynomial(const vector& c, std::string_view what) {
    bool fits = c.size() > 0;
    for (const cnumber& z : c) fits = fits && z.has_value();
    if (!fits) return too_large(std::string(what) + " has a coefficient with no pair");
    w_.polynomial(c);
    return answered;
  }

  int eigenvalues_of(const matrix& a) {
    const eigenvalues_result e = eigenvalues(a);
    if (e.status != outcome::exact) return too_large("the eigenvalues are past the bounds");
    w_.eigenvalues(e);
    return answered;
  }

  int diagonalize_of(const matrix& a) {
    const diagonal_form f = diagonalize(a);
    if (f.status == outcome::not_diagonalizable) {
      // Which eigenvalue falls short, from work that may itself find no
      // room: then only the bare sentence is certain.
      const eigenvalues_result e = eigenvalues(a);
      if (e.status != outcome::exact) return none(w_, "The matrix is not diagonalizable.");
      if (e.remainder.size() > 1) {
        return none(w_,
                    "The matrix is not diagonalizable over the Gaussian rationals: "
                    "some of its eigenvalues are not Gaussian rationals.");
      }
      for (const eigenvalue& v : e.values) {
        const matrix_result vectors = eigenvectors(a, v.value);
        if (vectors.status != outcome::exact) break;
        const long long dim = vectors.value.get_num_cols();
        if (dim < v.multiplicity) {
          return none(w_, "The matrix is not diagonalizable: the eigenvalue " +
                              cli::text_of(v.value) + " has multiplicity " +
                              std::to_string(v.multiplicity) + " and " + std::to_string(dim) +
                              (dim == 1 ? " eigenvector." : " independent eigenvectors."));
        }
      }
      return none(w_, "The matrix is not diagonalizable.");
    }
    if (f.status != outcome::exact) return too_large("an entry of P or D has no pair");
    w_.labeled("P", f.p);
    w_.labeled("D", f.d);
    return answered;
  }

  // solve and general-solution: [A | b] or A and b.
  int system(bool just_one) {
    const std::string name(o_.command->name);
    if (in_.operands.empty()) return want(1) ? answered : bad_input;
    matrix a(0, 0);
    matrix b(0, 0);
    const cli::input_matrix& first = in_.operands[0].m;
    if (first.bar >= 0) {
      if (!want(1)) return bad_input;
      const matrix& ab = first.value;
      const long long rows = ab.get_num_rows();
      const long long rhs = ab.get_num_cols() - first.bar;
      a = submatrix(ab, 0, 0, rows, first.bar);
      b = submatrix(ab, 0, first.bar, rows, rhs);
      cli::held(a, rows, first.bar);
      cli::held(b, rows, rhs);
    } else {
      if (in_.operands.size() == 1) {
        return at(0, name +
                         " takes [A | b], a '|' column in plain rows, or A and b as two "
                         "matrices");
      }
      if (!want(2)) return bad_input;
      if (in_.operands[1].m.bar >= 0) return at(1, "b is a matrix with no '|' column");
      a = copy_of(first.value);
      b = copy_of(in_.operands[1].m.value);
      cli::held(a, first.value.get_num_rows(), first.value.get_num_cols());
      cli::held(b, in_.operands[1].m.value.get_num_rows(), in_.operands[1].m.value.get_num_cols());
      if (a.get_num_rows() != b.get_num_rows()) {
        return at(1, "b has " + std::to_string(b.get_num_rows()) + " rows, A has " +
                         std::to_string(a.get_num_rows()));
      }
    }
    const long long n = a.get_num_cols();
    if (past_limit(n, b.get_num_cols())) return no_room("the solution", n, b.get_num_cols());
    if (o_.steps) {
      const matrix start = hstack(a, b);
      cli::held(start, a.get_num_rows(), a.get_num_cols() + b.get_num_cols());
      const cli::elimination_trace t = traced(w_, start, n, n, false);
      if (const int s = trace_status(w_, t); s != answered) return s;
      const long long unknowns = n - static_cast<long long>(t.pivots.size());
      if (cli::inconsistent_row(t, n) < 0 && past_limit(n, unknowns)) {
        return no_room("the directions", n, unknowns);
      }
      const cli::read_off_result x = cli::read_off(t, n);
      if (x.status == outcome::inconsistent) {
        const std::string value =
            b.get_num_cols() == 1 ? cli::text_of(t.result.get_entry(x.row, n)) : "a nonzero number";
        return none(w_, "Row " + std::to_string(x.row + 1) + " reads 0 = " + value +
                            ": the system has no solution.");
      }
      if (x.status == outcome::too_large) {
        w_.sentence("A direction has an entry with no 64-bit pair: there is no 64-bit answer.");
        return no_64_bit_answer;
      }
      std::string free;
      for (long long c = 0, k = 0; c < n; ++c) {
        if (k < static_cast<long long>(t.pivots.size()) &&
            t.pivots[static_cast<std::size_t>(k)] == c) {
          ++k;
        } else {
          free += (free.empty() ? "x" : ", x") + std::to_string(c + 1);
        }
      }
      w_.sentence(free.empty() ? std::string("Every column has a pivot: the one solution is")
                               : free + (free.find(',') == std::string::npos ? " is" : " are") +
                                     " free: every solution is");
      write_solutions(w_, x.particular, x.directions);
      return answered;
    }
    if (just_one) {
      const matrix_result x = solve(a, b);
      if (x.status == outcome::inconsistent) {
        return none(w_, "The system is inconsistent: it has no solution.");
      }
      if (x.status == outcome::not_unique) {
        w_.sentence("One solution of many, every free variable 0 (general-solution gives all):");
        w_.matrix_value(x.value);
        return answered;
      }
#ifdef EXACT_LINALG_CLI_BIG
      if (x.status == outcome::too_large && a.get_num_rows() == n && !cli::heap_refused()) {
        return big_solve(first.bar);
      }
#endif
      return result_answer(x, "the solution");
    }
    const long long r = rank(a);
    if (r < 0) return too_large("the rank has no answer");
    if (past_limit(n, n - r)) {
      // One solution, or none, is within the limit; the directions are not.
      if (solve(a, b).status == outcome::inconsistent) {
        return none(w_, "The system is inconsistent: it has no solution.");
      }
      return no_room("the directions", n, n - r);
    }
    const solution_set all = general_solution(a, b);
    if (all.status == outcome::inconsistent) {
      return none(w_, "The system is inconsistent: it has no solution.");
    }
    if (all.status != outcome::exact && all.status != outcome::not_unique) {
      return too_large("the solutions have an entry with no pair");
    }
    write_solutions(w_, all.particular, all.directions);
    return answered;
  }

  const options& o_;
  parsed_input& in_;
  cli::writer w_;
};

// The program but for standard output's checks: the answer written to
// std::cout as it is made.
int run(int argc, char** argv) {
  options o;
  bool only_files = false;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    long long k = 0;
    const bool wants_k = o.command != nullptr && o.command->name == "power" && !o.k;
    // After "--" every argument is a file, and "-" always is one.
    const bool file = only_files || arg == "-" ||
                      (o.command != nullptr && !wants_k && (arg.empty() || arg[0] != '-'));
    if (file) {
      o.files.push_back(arg);
    } else if (arg == "--") {
      only_files = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      std::cout << "exact-linalg " << EXACT_LINALG_VERSION << '\n';
      return answered;
    } else if (arg == "--steps") {
      o.steps = true;
    } else if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
      std::string name;
      if (arg == "--format") {
        if (i + 1 == args.size())
          return usage("--format needs a value: text, plain, latex, markdown");
        name = args[++i];
      } else {
        name = arg.substr(9);
      }
      const std::optional<cli::format> f = cli::format_named(name);
      if (!f) return usage("unknown format '" + name + "': text, plain, latex or markdown");
      o.form = *f;
    } else if (wants_k && whole_number(arg, k)) {
      o.k = k;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option '" + arg + "'");
    } else if (o.command == nullptr) {
      o.command = find_command(arg);
      if (o.command == nullptr) return usage("unknown command '" + arg + "'");
    } else {
      return usage("power takes a whole number K, not '" + arg + "'");
    }
  }
  if (o.help) {
    if (o.command != nullptr) {
      print_command_help(std::cout, *o.command);
    } else {
      print_help(std::cout);
    }
    return answered;
  }
  if (o.command == nullptr) return usage("missing command");
  if (o.steps && !o.command->steps) {
    return usage("--steps is for det, rank, rref, inverse and solve, not " +
                 std::string(o.command->name));
  }
  if (o.command->name == "power" && !o.k) {
    return usage("power needs the exponent K: exact-linalg power K [FILE ...]");
  }
  parsed_input in;
  if (const int s = read_inputs(o.files, in); s != answered) return s;
  // Every answer is decided before its first line is written, but for a
  // trace, which is shown up to the step that stopped it.
  try {
    return program(o, in).run();
  } catch (const std::bad_alloc&) {
    std::cerr << "exact-linalg: no memory for the work of " << o.command->name << '\n';
    return no_memory;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Standard output through a buffer of fixed size: the answer goes out as
  // it is made, and the first failed write stops the program (badbit throws).
  cli::stdout_buffer out;
  std::streambuf* const original = std::cout.rdbuf(&out);
  std::cout.exceptions(std::ios::badbit);
  int status = answered;
  try {
    status = run(argc, argv);
    std::cout.flush();
  } catch (const std::ios_base::failure&) {
    // A write that failed; its errno is out.error().
  } catch (const std::bad_alloc&) {
    std::cerr << "exact-linalg: no memory for the work\n";
    status = no_memory;
  }
  std::cout.exceptions(std::ios::goodbit);
  if (out.error() != 0 || !std::cout) {
    std::cerr << "exact-linalg: standard output: "
              << std::strerror(out.error() != 0 ? out.error() : EIO) << '\n';
    status = write_failed;
  }
  std::cout.clear();
  std::cout.rdbuf(original);
  return status;
}
