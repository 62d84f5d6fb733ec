// Expressions met in program text, remembered as a short sequence of
// operands and operators once the general evaluator has read them: the same
// operands read, functions called and operators applied in the same order
// (temporary strings, errors and all), so a program cannot tell whether an
// expression ran from the text or from its sequence. Names of scalars and of
// one-dimensional numeric arrays, number and string literals, brackets,
// unary minus and NOT, functions and the infix operators qualify.
#pragma once
#include <cstring>
#include "OVBasic.h"
#include "TextCache.h"

enum StepKind : unsigned char {
  K_CONST, K_VAR, K_NEG, K_NOT, K_OP, K_ELEM,
  K_SVAR,    // a string scalar
  K_SLIT,    // a string literal: idx characters at arg
  K_CALL,    // a function as getvalue calls it, its arguments copied: arg is its token
  K_SOP,     // an infix operator on two strings
  K_OPK,     // a numeric operator whose right operand is the number k
  K_OPV,     // a numeric operator whose right operand is the scalar at v
};
struct Step {
  StepKind kind;
  unsigned char op;   // K_OP, K_SOP, K_OPK, K_OPV, K_CALL: the tokentbl row
  short idx;          // K_ELEM: the vartbl entry; K_CALL: its evaluator level; K_SLIT: its length
  unsigned char len;  // K_CALL: the length of its argument text
  bool inplace;       // K_CALL: whether that text reads the same where it stands
  union {
    float k;
    float *v;
    char *s;          // K_SVAR
    char *arg;        // K_CALL: its token; K_SLIT: the text
  };
};
#define MAX_STEPS 24
// The commonest shapes run without the step loop: a lone string scalar, a
// lone numeric operand, one plain operator between two numeric operands
// (these three here), and out of line a lone function, or one operator with
// a handler of its own between two numeric operands.
enum Shape : unsigned char {
  S_STEPS, S_CALL, S_OPERATOR,
  S_STRING, S_ONE, S_ADD, S_SUB, S_MUL, S_LT, S_GT, S_EQ, S_NE, S_LE, S_GE
};
struct Remembered {
  const char *p;
  unsigned pgen, vgen;
  char *end;
  int depth;   // the evaluator frames the general path nests at most
  int n;       // -1: the text does not qualify
  int type;    // of the result: 1 number, 2 string
  Shape shape;
  const float *a, *b;   // the operands of a short shape
  Step code[MAX_STEPS];
};
#define EXPR_CACHE_SIZE 4096
extern Remembered ExprMemory[EXPR_CACHE_SIZE];

int RunSteps(const Remembered &r, float *f, char **s, int *t, char **end);

// Runs the expression remembered at p: 1 with its type in *t, its value in
// *f or *s, and *end set after it; 0 when nothing is remembered there yet;
// -1 when the text at p is known not to qualify (or cannot run at this
// stack depth): evaluate it in full.
inline int RunRemembered(char *p, float *f, char **s, int *t, char **end) {
  const Remembered &r = ExprMemory[TextSlot(p, EXPR_CACHE_SIZE)];
  if (r.p != p || r.pgen != ProgramGeneration || r.vgen != VarGeneration) return 0;
  if (r.shape <= S_OPERATOR || StackDepth >= STACK_DEPTH_LIMIT) return RunSteps(r, f, s, t, end);
  *end = r.end;
  if (r.shape == S_STRING) {
    *s = r.code[0].s;
    *t = 2;
    return 1;
  }
  float a = *r.a, b = *r.b;
  switch (r.shape) {   // the comparisons as the handlers make them, NaN included
    case S_ONE: *f = a; break;
    case S_ADD: *f = a + b; break;
    case S_SUB: *f = a - b; break;
    case S_MUL: *f = a * b; break;
    case S_LT: *f = a < b; break;
    case S_GT: *f = a > b; break;
    case S_EQ: *f = !(a < b) && !(a > b); break;
    case S_NE: *f = a < b || a > b; break;
    case S_LE: *f = !(a > b); break;
    default: *f = !(a < b); break;
  }
  *s = nullptr;
  *t = 1;
  return 1;
}
// Remember the expression at p that the general evaluator just read up to
// end, with a result of the given type.
void Remember(char *p, char *end, int type);

// A number literal as the evaluator reads it (Expression.cpp).
char *GetLiteral(char *p, float *fa);
// Calls the function whose token is at p as the evaluator does: for one with
// brackets, the len characters of its argument text copied into a temporary
// string for ep, and ArgsInPlace set when that text reads the same where it
// stands. Its result is left in fret or sret.
inline void CallFunction(char *p, size_t len, bool inplace) {
  const s_tokentbl &row = tokentbl[(unsigned char)*p - 0x80];
  if (row.type & KW_FUNCTION) {
    char *tmp = GetTempStringSpace();
    memcpy(tmp, p + 1, len);
    tmp[len] = 0;
    ep = tmp;
    ArgsInPlace = inplace ? p + 1 : nullptr;
  }
  targ = row.type & 0xC3;
  row.fptr();
}
// The closing bracket of the function whose token is at p; *inplace is where
// its arguments stand when they read the same there as in their copy, else
// null (Expression.cpp).
char *ArgumentsEnd(char *p, char **inplace);

// After an operand: skips spaces and steps over an infix operator token,
// giving its tokentbl row in *oo (255 when none follows).
inline char *OperatorAfter(char *q, int *oo) {
  while (*q == ' ') q++;
  unsigned char o = (unsigned char)*q;
  if (!(tokentype[o] & KW_OPERATOR)) {
    *oo = 255;
    return q;
  }
  *oo = o - 0x80;
  return q + 1;
}
