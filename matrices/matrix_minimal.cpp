// The floor for the demonstration program: the same 37 bytes, written
// directly with std::cout.
#include <iostream>

int main() {
  std::cout << "| 1 |  |  |\n|  | 1 |  |\n|  |  | -i |" << std::endl;
  return 0;
}
