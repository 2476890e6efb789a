// Must not compile for a consumer: the headers are <exact_linalg/...> only.
#include <fractions/fractions.hpp>

int main() { return fraction(1, 2) == fraction(2, 4) ? 0 : 1; }
