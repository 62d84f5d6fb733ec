// The arithmetic of the numeric operators, inline, so that their handlers,
// the evaluator, a remembered expression and a bound number compute with
// the very same code: the same float operations and the same errors.
// Module: OVBasic.
#pragma once
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#include "OVBasic.h"

// A number rounded to the nearest int, halves away from zero, as OVround
// gives it (inline here for the bound forms' subscripts and operators).
// A whole number (the usual subscript or operand) is its own truncation,
// which the processor's truncating conversion gives for any float (an
// out-of-range one or a NaN gives INT_MIN, which only -2^31 equals). Any
// other is range-tested on the float itself (those that round into an int
// run from -2^31 up to below 2^31) and has the half added with its own sign
// in double, where the sum is exact.
[[noreturn, gnu::cold]] void IntegerTooLarge();
inline int RoundedInt(float x) {
#if defined(__SSE__)
  int t = _mm_cvtt_ss2si(_mm_set_ss(x));
  if ((float)t == x) [[likely]] return t;
#endif
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) [[unlikely]] IntegerTooLarge();
  double d = x;
  return (int)(d + __builtin_copysign(0.5, d));
}

inline float Truth(bool b) { return b ? 1.0f : 0.0f; }
// NOT of a number, as the evaluator applies it.
inline float NotOf(float f) { return Truth(f == 0); }

// Whether the comparison op (a tokentbl row) holds between two numbers: a
// NaN compares equal to everything.
inline bool NumbersHold(int op, float a, float b) {
  switch (op) {
    case T_LT: return a < b;
    case T_GT: return a > b;
    case T_EQUAL: return !(a < b) && !(a > b);
    case T_NE: return a < b || a > b;
    case T_LTE: case T_LTE2: return !(a > b);
    default: return !(a < b);
  }
}

inline bool IsPlainNumberOp(int op) {
  switch (op) {
    case T_ADD: case T_SUB: case T_MUL:
    case T_LT: case T_GT: case T_EQUAL: case T_NE: case T_LTE: case T_LTE2: case T_GTE: case T_GTE2:
      return true;
    default:
      return false;
  }
}

// a op b, for an op that IsPlainNumberOp (one dispatch on op).
inline float PlainNumberOp(int op, float a, float b) {
  switch (op) {
    case T_ADD: return a + b;
    case T_SUB: return a - b;
    case T_MUL: return a * b;
    case T_LT: return Truth(NumbersHold(T_LT, a, b));
    case T_GT: return Truth(NumbersHold(T_GT, a, b));
    case T_EQUAL: return Truth(NumbersHold(T_EQUAL, a, b));
    case T_NE: return Truth(NumbersHold(T_NE, a, b));
    case T_LTE: case T_LTE2: return Truth(NumbersHold(T_LTE, a, b));
    default: return Truth(NumbersHold(T_GTE, a, b));
  }
}

// The operators that can fail.
inline float DivideOf(float a, float b) {
  if (b == 0) error("Divide by zero");
  return a / b;
}
// A square is exact in double, as pow gives it, so it needs no pow.
inline float PowerOf(float a, float b) {
  double x = a;
  return b == 2 ? (float)(x * x) : (float)pow(x, (double)b);
}
inline float IntDivideOf(float fa, float fb) {
  int a = RoundedInt(fa), b = RoundedInt(fb);
  if (b == 0) error("Divide by zero");
  return (b == -1) ? -(float)a : (float)(a / b);   // INT_MIN / -1 has no int result
}
inline float ModOf(float fa, float fb) {
  int a = RoundedInt(fa), b = RoundedInt(fb);
  if (b == 0) error("Divide by zero");
  return (b == -1) ? 0.0f : (float)(a % b);
}

inline bool IsNumberOp(int op) {
  switch (op) {
    case T_DIV: case T_POW: case T_DIVINT: case T_MOD: case T_AND: case T_OR: case T_XOR: return true;
    default: return IsPlainNumberOp(op);
  }
}

// a op b for any numeric infix operator (IsNumberOp), as its handler
// computes it.
inline float NumberOp(int op, float a, float b) {
  switch (op) {
    case T_DIV: return DivideOf(a, b);
    case T_POW: return PowerOf(a, b);
    case T_DIVINT: return IntDivideOf(a, b);
    case T_MOD: return ModOf(a, b);
    case T_AND: return (float)(RoundedInt(a) & RoundedInt(b));
    case T_OR: return (float)(RoundedInt(a) | RoundedInt(b));
    case T_XOR: return (float)(RoundedInt(a) ^ RoundedInt(b));
    default: return PlainNumberOp(op, a, b);
  }
}
