// Where the engine's hottest loops are placed. A function marked
// EXACT_LINALG_LINE_ALIGNED starts on a 64-byte line, so that where its
// loops fall against the processor's fetch blocks depends on its own code,
// not on what a build happens to place before it. Measured with the same
// machine code at other offsets: the word primes' elimination took 8-9 %
// more time (the rank and rref of deficient 32 x 32 matrices), the 64-bit
// fraction-free elimination 5-10 % (rank, rref, solve at 16 x 16), the
// characteristic polynomial modulo a prime 5-6 % (charpoly at 32 x 32).
#ifndef EXACT_LINALG_ALGEBRA_LINE_ALIGNED_HPP
#define EXACT_LINALG_ALGEBRA_LINE_ALIGNED_HPP

#define EXACT_LINALG_LINE_ALIGNED __attribute__((aligned(64)))

#endif  // EXACT_LINALG_ALGEBRA_LINE_ALIGNED_HPP
