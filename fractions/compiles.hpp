// Test-only: whether an expression compiles (and is not ambiguous), for the
// forms of the arithmetic that must and those that must not, such as a
// floating-point operand.
#ifndef EXACT_LINALG_FRACTIONS_COMPILES_HPP
#define EXACT_LINALG_FRACTIONS_COMPILES_HPP

#include <type_traits>
#include <utility>

namespace testing_support {

// Turns the validity of an expression into a compile-time bool: each primary template answers
// false, and its partial specialization takes over with true when the operator expression inside
// void_t is well formed. Nothing is evaluated, so no operand is ever constructed.
template <class A, class B, class = void>
struct can_add : std::false_type {};
template <class A, class B>
struct can_add<A, B, std::void_t<decltype(std::declval<A>() + std::declval<B>())>>
    : std::true_type {};

template <class A, class B, class = void>
struct can_multiply : std::false_type {};
// A deleted overload, such as fraction's operator* for floating-point types, makes the expression
// ill-formed when chosen, so the answer is false rather than a compile error.
template <class A, class B>
struct can_multiply<A, B, std::void_t<decltype(std::declval<A>() * std::declval<B>())>>
    : std::true_type {};

template <class A, class B, class = void>
struct can_compare : std::false_type {};
// Tests == alone; the ordering operators and != are not covered.
template <class A, class B>
struct can_compare<A, B, std::void_t<decltype(std::declval<A>() == std::declval<B>())>>
    : std::true_type {};

template <class A, class B, class = void>
struct can_add_assign : std::false_type {};
// The left operand is A& because built-in compound assignment needs a modifiable lvalue; a const A
// therefore gives false.
template <class A, class B>
struct can_add_assign<A, B, std::void_t<decltype(std::declval<A&>() += std::declval<B>())>>
    : std::true_type {};

template <class A, class B, class = void>
struct can_subtract_assign : std::false_type {};
// A void result, as fraction's -= has, still counts as compiling.
template <class A, class B>
struct can_subtract_assign<A, B, std::void_t<decltype(std::declval<A&>() -= std::declval<B>())>>
    : std::true_type {};

template <class A, class B, class = void>
struct can_divide_assign : std::false_type {};
template <class A, class B>
struct can_divide_assign<A, B, std::void_t<decltype(std::declval<A&>() /= std::declval<B>())>>
    : std::true_type {};

}  // namespace testing_support

#endif  // EXACT_LINALG_FRACTIONS_COMPILES_HPP
