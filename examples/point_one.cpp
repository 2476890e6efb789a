// 0.1 + 0.2 is not 0.3 in double arithmetic; as fractions it is.
#include <exact_linalg/fractions/fractions.hpp>
#include <iostream>

int main() {
  const fraction sum = fraction(0.1) + fraction(0.2);
  std::cout << std::boolalpha;
  std::cout << "0.1 + 0.2 == 0.3 as doubles: " << (0.1 + 0.2 == 0.3) << '\n';
  std::cout << "0.1 + 0.2 == 0.3 as fractions: " << (sum == fraction(3, 10)) << '\n';
  std::cout << "the sum is " << sum << '\n';
  // A full disk or a closed standard output is a failure, not an answer.
  return std::cout.flush() ? 0 : 1;
}
