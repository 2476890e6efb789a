// Built with -std=c++20 and the package's pkg-config flags: the consumer's
// language level must be the one in effect.
#include <exact_linalg/matrices/matrix.hpp>

static_assert(__cplusplus >= 202002L, "the package chose the language level");

int main() { return fraction(1, 2) + fraction(1, 2) == 1 ? 0 : 1; }
