// The arithmetic of the numeric operators that cannot fail (+ - *, the
// comparisons and NOT), inline, so that their handlers, the evaluator and a
// remembered expression compute with the very same code.
// Module: OVBasic.
#pragma once
#include "OVBasic.h"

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
