// The arithmetic of the numeric operators that cannot fail (+ - *, the
// comparisons and NOT), inline, so that their handlers, the evaluator and a
// remembered expression compute with the very same code.
#pragma once
#include "OVBasic.h"

// The three-way compare of two numbers that every comparison makes (a NaN
// compares equal to everything).
inline int CompareNumbers(float a, float b) { return (a > b) - (a < b); }
inline float Truth(bool b) { return b ? 1.0f : 0.0f; }
// NOT of a number, as the evaluator applies it.
inline float NotOf(float f) { return Truth(f == 0); }

// Whether the comparison op (a tokentbl row) holds for a three-way compare.
inline bool Holds(int op, int cmp) {
  switch (op) {
    case T_LT: return cmp < 0;
    case T_GT: return cmp > 0;
    case T_EQUAL: return cmp == 0;
    case T_NE: return cmp != 0;
    case T_LTE: case T_LTE2: return cmp <= 0;
    default: return cmp >= 0;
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

// a op b, for an op that IsPlainNumberOp.
inline float PlainNumberOp(int op, float a, float b) {
  switch (op) {
    case T_ADD: return a + b;
    case T_SUB: return a - b;
    case T_MUL: return a * b;
    default: return Truth(Holds(op, CompareNumbers(a, b)));
  }
}
