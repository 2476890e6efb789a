// The four forms exact-linalg writes its answers in: text (the boxed layout
// for matrices, the text form for numbers), plain (rows of entries that
// read back as input, labels and captions as "#" comments), LaTeX (amsmath's
// bmatrix, \frac{p}{q}) and Markdown (tables, and $...$ for the rest).
#ifndef EXACT_LINALG_CLI_OUTPUT_HPP
#define EXACT_LINALG_CLI_OUTPUT_HPP

#include <exact_linalg/algebra/algebra.hpp>
#ifdef EXACT_LINALG_CLI_BIG
#include <exact_linalg/big/big.hpp>
#endif
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace exact_linalg_cli {

enum class format { text, plain, latex, markdown };

// The format a --format argument names, or none.
inline std::optional<format> format_named(std::string_view name) {
  if (name == "text") return format::text;
  if (name == "plain") return format::plain;
  if (name == "latex") return format::latex;
  if (name == "markdown") return format::markdown;
  return std::nullopt;
}

// One elementary row operation, rows counted from 0: swap exchanges target
// and source, scale multiplies target by factor, add adds factor times
// source to target.
struct row_operation {
  enum class kind { swap, scale, add };
  kind what;
  long long target;
  long long source;
  cnumber factor;
};

// The text of a number as its << writes it; a string stream that could not
// grow fails quietly, so that is a refused allocation here.
template <class Number>
std::string written_text(const Number& z) {
  std::ostringstream os;
  os << z;
  if (!os) throw std::bad_alloc();
  return os.str();
}

// The text form, with "0" for zero (which cnumber's << writes as nothing).
inline std::string text_of(const cnumber& z) { return z == 0 ? "0" : written_text(z); }

// The text form of a factor before a "·": parenthesized where it has two
// parts, so that "(1+i)·R1" reads as one number.
inline std::string factor_text(const cnumber& z) {
  const std::string text = text_of(z);
  return z.get_r() != 0 && z.get_i() != 0 ? "(" + text + ")" : text;
}

// The LaTeX of a fraction's text form ("3", "-2", "(3/2)", "-(1/2)").
inline std::string latex_of_text(std::string text) {
  std::string sign;
  if (text.front() == '-') {
    sign = "-";
    text.erase(0, 1);
  }
  if (text.front() != '(') return sign + text;
  const std::size_t slash = text.find('/');
  return sign + "\\frac{" + text.substr(1, slash - 1) + "}{" +
         text.substr(slash + 1, text.size() - slash - 2) + "}";
}

inline std::string latex_of(const fraction& q) { return latex_of_text(written_text(q)); }
#ifdef EXACT_LINALG_CLI_BIG
inline std::string latex_of(const big_fraction& q) { return latex_of_text(written_text(q)); }
#endif

// The LaTeX of a complex number of either tier, from its parts' LaTeX.
template <class Complex>
std::string latex_of_complex(const Complex& z) {
  const auto& r = z.get_r();
  const auto& i = z.get_i();
  if (i == 0) return latex_of(r);
  std::string imag = i == 1 ? "" : i == -1 ? "-" : latex_of(i);
  imag += "i";
  if (r == 0) return imag;
  return latex_of(r) + (imag.front() == '-' ? " - " + imag.substr(1) : " + " + imag);
}

inline std::string latex_of(const cnumber& z) { return latex_of_complex(z); }

#ifdef EXACT_LINALG_CLI_BIG
// The big tier's numbers, in the same forms.
inline std::string text_of(const big_cnumber& z) { return z == 0 ? "0" : written_text(z); }
inline std::string latex_of(const big_cnumber& z) { return latex_of_complex(z); }
#endif

// Prose as the argument of LaTeX's \text{}: each character LaTeX treats as
// special escaped, so that "{0}" shows its braces.
inline std::string latex_text(std::string_view prose) {
  std::string out;
  out.reserve(prose.size());
  for (const char c : prose) {
    switch (c) {
      case '{':
      case '}':
      case '$':
      case '&':
      case '#':
      case '%':
      case '_':
        out += '\\';
        out += c;
        break;
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A factor before a row in LaTeX, parenthesized where it has two parts.
inline std::string latex_factor(const cnumber& z) {
  const std::string text = latex_of(z);
  return z.get_r() != 0 && z.get_i() != 0 ? "\\left(" + text + "\\right)" : text;
}

// "R2 ← R2 − 3·R1", "R1 ↔ R3", "R2 ← (1/2)·R2"; rows counted from 1.
inline std::string caption_text(const row_operation& op) {
  const std::string target = "R" + std::to_string(op.target + 1);
  const std::string source = "R" + std::to_string(op.source + 1);
  switch (op.what) {
    case row_operation::kind::swap:
      return target + " \u2194 " + source;
    case row_operation::kind::scale:
      return target + " \u2190 " + factor_text(op.factor) + "\u00b7" + target;
    case row_operation::kind::add:
      break;
  }
  const cnumber f = op.factor;
  const bool minus = f.get_i() == 0 ? f.get_r() < 0 : (f.get_r() == 0 && f.get_i() < 0);
  const cnumber shown = minus ? -f : f;
  const std::string times = shown == 1 ? "" : factor_text(shown) + "\u00b7";
  return target + " \u2190 " + target + (minus ? " \u2212 " : " + ") + times + source;
}

inline std::string caption_latex(const row_operation& op) {
  const std::string target = "R_{" + std::to_string(op.target + 1) + "}";
  const std::string source = "R_{" + std::to_string(op.source + 1) + "}";
  switch (op.what) {
    case row_operation::kind::swap:
      return target + " \\leftrightarrow " + source;
    case row_operation::kind::scale:
      return target + " \\leftarrow " + latex_factor(op.factor) + " " + target;
    case row_operation::kind::add:
      break;
  }
  const cnumber f = op.factor;
  const bool minus = f.get_i() == 0 ? f.get_r() < 0 : (f.get_r() == 0 && f.get_i() < 0);
  const cnumber shown = minus ? -f : f;
  const std::string times = shown == 1 ? "" : latex_factor(shown) + " ";
  return target + " \\leftarrow " + target + (minus ? " - " : " + ") + times + source;
}

// The name of free parameter k: s, t, u, v, w, then s6, s7, ...
inline std::string parameter_name(long long k) {
  static constexpr std::string_view names[] = {"s", "t", "u", "v", "w"};
  if (k < 5) return std::string(names[k]);
  return "s" + std::to_string(k + 1);
}

// Writes answers to one stream in one format, a blank line between blocks
// where the format needs one.
class writer {
 public:
  writer(std::ostream& os, format f) : os_(os), format_(f) {}

  format form() const { return format_; }

  // A matrix, with a "|" before column bar where bar >= 0.
  void matrix_value(const matrix& m, long long bar = -1) {
    separate();
    write_matrix(m, bar);
  }
  void labeled(std::string_view label, const matrix& m) {
    separate();
    switch (format_) {
      case format::text:
        os_ << label << " =\n";
        break;
      case format::plain:
        os_ << "# " << label << '\n';
        break;
      case format::latex:
        // A label of one letter is a variable, a longer one a word.
        if (label.size() == 1) {
          os_ << label << " = ";
        } else {
          os_ << "\\text{" << latex_text(label) << "} = ";
        }
        break;
      case format::markdown:
        os_ << "**" << label << "**\n\n";
        break;
    }
    write_matrix(m, -1);
  }
  void number(const cnumber& z) {
    separate();
    os_ << math(latex_of(z), text_of(z)) << '\n';
  }
#ifdef EXACT_LINALG_CLI_BIG
  void matrix_value(const big_matrix& m) {
    separate();
    write_matrix(m, -1);
  }
  void number(const big_cnumber& z) {
    separate();
    os_ << math(latex_of(z), text_of(z)) << '\n';
  }
#endif
  void whole(long long k) {
    separate();
    os_ << k << '\n';
  }
  // A line of prose; a comment in the plain form.
  void sentence(std::string_view text) {
    separate();
    switch (format_) {
      case format::plain:
        os_ << "# " << text << '\n';
        return;
      case format::latex:
        os_ << "\\text{" << latex_text(text) << "}\n";
        return;
      case format::text:
      case format::markdown:
        break;
    }
    os_ << text << '\n';
  }
  // The polynomial with coefficient k of x^k in entry k.
  void polynomial(const vector& c) {
    separate();
    if (format_ == format::plain) {
      os_ << "# the coefficients of x^" << c.size() - 1 << " down to x^0\n";
      for (long long k = c.size() - 1; k >= 0; --k) {
        os_ << text_of(c.get_entry(k)) << (k == 0 ? "\n" : " ");
      }
      return;
    }
    os_ << math(polynomial_latex(c), polynomial_text(c)) << '\n';
  }
  // x = particular + s·d1 + t·d2 + ..., for one column of particular.
  void solution(const matrix& particular, const matrix& directions) {
    separate();
    if (format_ == format::plain) {
      os_ << "# x = particular";
      for (long long k = 0; k < directions.get_num_cols(); ++k) {
        os_ << " + " << parameter_name(k) << "\u00b7(direction " << k + 1 << ")";
      }
      os_ << "\n# particular\n";
      write_matrix(particular, -1);
      if (directions.get_num_cols() > 0) {
        os_ << "\n# directions, one per column\n";
        write_matrix(directions, -1);
      }
      return;
    }
    std::string text = "x = " + tuple(particular, 0);
    std::string latex = "x = " + column_latex(particular, 0);
    for (long long k = 0; k < directions.get_num_cols(); ++k) {
      text += " + " + parameter_name(k) + "\u00b7" + tuple(directions, k);
      latex += " + " + parameter_name(k) + " " + column_latex(directions, k);
    }
    os_ << math(latex, text) << '\n';
  }
  void eigenvalues(const eigenvalues_result& e) {
    separate();
    if (format_ == format::plain) os_ << "# eigenvalue multiplicity\n";
    for (const eigenvalue& v : e.values) {
      const std::string times = std::to_string(v.multiplicity);
      switch (format_) {
        case format::text:
          os_ << text_of(v.value) << "  (multiplicity " << times << ")\n";
          break;
        case format::plain:
          os_ << text_of(v.value) << ' ' << times << '\n';
          break;
        case format::latex:
          os_ << "\\lambda = " << latex_of(v.value) << " \\quad (\\text{multiplicity } " << times
              << ")\\\\\n";
          break;
        case format::markdown:
          os_ << "- $\\lambda = " << latex_of(v.value) << "$, multiplicity " << times << '\n';
          break;
      }
    }
    if (e.values.empty()) {
      constexpr std::string_view none = "no eigenvalue is a Gaussian rational";
      switch (format_) {
        case format::text:
        case format::markdown:
          os_ << none << '\n';
          break;
        case format::plain:
          os_ << "# " << none << '\n';
          break;
        case format::latex:
          os_ << "\\text{" << none << "}\\\\\n";
          break;
      }
    }
    if (e.remainder.size() > 1) {
      const std::string text = polynomial_text(e.remainder);
      switch (format_) {
        case format::text:
        case format::plain:
          os_ << (format_ == format::plain ? "# " : "") << "and the roots of " << text
              << ", none of them a Gaussian rational\n";
          break;
        case format::latex:
          os_ << "\\text{and the roots of } " << polynomial_latex(e.remainder)
              << "\\text{, none of them a Gaussian rational}\n";
          break;
        case format::markdown:
          os_ << "- the roots of $" << polynomial_latex(e.remainder)
              << "$, none of them a Gaussian rational\n";
          break;
      }
    }
  }

  // The start of a traced elimination: the matrix it starts from.
  void steps_begin(const matrix& start, long long bar) {
    separate();
    tracing_ = true;
    if (format_ == format::latex) {
      os_ << "\\begin{aligned}\n& ";
      write_matrix(start, bar);
      return;
    }
    write_matrix(start, bar);
  }
  // One step: its operation, the running factor of the determinant where
  // given (det(A) = factor·det(the matrix after the step)), the matrix.
  void step(const row_operation& op, const matrix& after, long long bar,
            const std::optional<cnumber>& det_factor) {
    switch (format_) {
      case format::text:
      case format::plain:
        os_ << '\n' << (format_ == format::plain ? "# " : "") << caption_text(op);
        if (det_factor) os_ << "    det(A) = " << factor_text(*det_factor) << "\u00b7det(below)";
        os_ << '\n';
        break;
      case format::latex:
        os_ << "\\\\\n&\\xrightarrow{" << caption_latex(op) << "} ";
        break;
      case format::markdown:
        os_ << "\n`" << caption_text(op);
        if (det_factor)
          os_ << "`, det(A) = $" << latex_factor(*det_factor) << "$ \u00b7 det(below)";
        else
          os_ << '`';
        os_ << "\n\n";
        break;
    }
    write_matrix(after, bar);
    if (format_ == format::latex && det_factor) {
      os_ << " \\quad \\det A = " << latex_factor(*det_factor) << " \\det(\\text{this})";
    }
  }
  void steps_end() {
    tracing_ = false;
    if (format_ == format::latex) os_ << "\n\\end{aligned}\n";
  }

 private:
  void separate() {
    if (written_ && format_ != format::latex) os_ << '\n';
    written_ = true;
  }
  // In LaTeX the math as it is, in Markdown between dollars, else the text.
  std::string math(const std::string& latex, const std::string& text) const {
    switch (format_) {
      case format::latex:
        return latex;
      case format::markdown:
        return "$" + latex + "$";
      case format::text:
      case format::plain:
        break;
    }
    return text;
  }

  // Either tier's matrix.
  template <class Matrix>
  void write_matrix(const Matrix& m, long long bar) {
    const long long rows = m.get_num_rows();
    const long long cols = m.get_num_cols();
    switch (format_) {
      case format::text:
        if (bar <= 0) {
          os_ << m << '\n';
          return;
        }
        // The boxed layout with the bar before cell `bar` doubled:
        // "| 1 | 2 || 3 |", a zero cell as two blanks.
        for (long long r = 0; r < rows; ++r) {
          for (long long c = 0; c < cols; ++c) {
            const auto z = m.get_entry(r, c);
            os_ << (c == 0 || c == bar ? "| " : " ");
            if (z != 0) os_ << z;
            os_ << " |";
          }
          os_ << '\n';
        }
        return;
      case format::plain:
        for (long long r = 0; r < rows; ++r) {
          for (long long c = 0; c < cols; ++c) {
            if (c == bar) os_ << "| ";
            os_ << text_of(m.get_entry(r, c)) << (c + 1 == cols ? "\n" : " ");
          }
        }
        return;
      case format::latex: {
        if (bar > 0) {
          os_ << "\\left[\\begin{array}{" << std::string(static_cast<std::size_t>(bar), 'c') << '|'
              << std::string(static_cast<std::size_t>(cols - bar), 'c') << "} ";
        } else {
          os_ << "\\begin{bmatrix} ";
        }
        for (long long r = 0; r < rows; ++r) {
          for (long long c = 0; c < cols; ++c) {
            os_ << latex_of(m.get_entry(r, c)) << (c + 1 == cols ? "" : " & ");
          }
          os_ << (r + 1 == rows ? " " : " \\\\ ");
        }
        os_ << (bar > 0 ? "\\end{array}\\right]" : "\\end{bmatrix}");
        if (!tracing_) os_ << '\n';
        return;
      }
      case format::markdown:
        os_ << '|';
        for (long long c = 0; c < cols; ++c) {
          os_ << (bar >= 0 && c >= bar ? " b" : " ") << (c < bar || bar < 0 ? c + 1 : c - bar + 1)
              << " |";
        }
        os_ << "\n|";
        for (long long c = 0; c < cols; ++c) os_ << "---|";
        os_ << '\n';
        for (long long r = 0; r < rows; ++r) {
          os_ << '|';
          for (long long c = 0; c < cols; ++c) os_ << " $" << latex_of(m.get_entry(r, c)) << "$ |";
          os_ << '\n';
        }
        return;
    }
  }

  static std::string polynomial_text(const vector& c) {
    std::string out;
    for (long long k = c.size() - 1; k >= 0; --k) {
      const cnumber a = c.get_entry(k);
      if (a == 0 && !(k == 0 && out.empty())) continue;
      const bool real = a.get_i() == 0;
      const bool minus = real && a.get_r() < 0;
      const cnumber shown = minus && !out.empty() ? -a : a;
      std::string coefficient = real ? text_of(shown) : "(" + text_of(shown) + ")";
      if (k > 0 && shown == 1) coefficient.clear();
      if (k > 0 && shown == -1) coefficient = "-";
      if (!out.empty()) out += minus ? " - " : " + ";
      out += coefficient;
      if (k > 0) out += k == 1 ? "x" : "x^" + std::to_string(k);
    }
    return out;
  }
  static std::string polynomial_latex(const vector& c) {
    std::string out;
    for (long long k = c.size() - 1; k >= 0; --k) {
      const cnumber a = c.get_entry(k);
      if (a == 0 && !(k == 0 && out.empty())) continue;
      const bool real = a.get_i() == 0;
      const bool minus = real && a.get_r() < 0;
      const cnumber shown = minus && !out.empty() ? -a : a;
      std::string coefficient = real ? latex_of(shown) : "\\left(" + latex_of(shown) + "\\right)";
      if (k > 0 && shown == 1) coefficient.clear();
      if (k > 0 && shown == -1) coefficient = "-";
      if (!out.empty()) out += minus ? " - " : " + ";
      out += coefficient;
      if (k > 0) out += k == 1 ? "x" : "x^{" + std::to_string(k) + "}";
    }
    return out;
  }
  // Column col of m as "(1, 0, 2)".
  static std::string tuple(const matrix& m, long long col) {
    std::string out = "(";
    for (long long r = 0; r < m.get_num_rows(); ++r) {
      out += (r == 0 ? "" : ", ") + text_of(m.get_entry(r, col));
    }
    return out + ")";
  }
  static std::string column_latex(const matrix& m, long long col) {
    std::string out = "\\begin{pmatrix} ";
    for (long long r = 0; r < m.get_num_rows(); ++r) {
      out += (r == 0 ? "" : " \\\\ ") + latex_of(m.get_entry(r, col));
    }
    return out + " \\end{pmatrix}";
  }

  std::ostream& os_;
  format format_;
  bool written_ = false;
  bool tracing_ = false;
};

}  // namespace exact_linalg_cli

#endif  // EXACT_LINALG_CLI_OUTPUT_HPP
