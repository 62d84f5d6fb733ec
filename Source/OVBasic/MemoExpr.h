// Expressions met in program text, remembered as a short sequence of
// operands and operators once the general evaluator has read them: the same
// operands read, functions called and operators applied in the same order
// (temporary strings, errors and all), so a program cannot tell whether an
// expression ran from the text or from its sequence. Names of scalars and of
// one-dimensional numeric arrays, number and string literals, brackets,
// unary minus and NOT, functions and the infix operators qualify.
// Module: OVBasic.
#pragma once
#include "BoundNumber.h"
#include "Expression.h"
#include "Memo.h"
#include "Operators.h"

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
// lone numeric operand, one operator that cannot fail between two numeric
// operands (these three here), and out of line a lone function, or one
// operator with a handler of its own between two numeric operands.
enum Shape : unsigned char { S_STEPS, S_CALL, S_OPERATOR, S_STRING, S_ONE, S_PLAIN };
struct Remembered {
  MemoTag tag;   // ON_BOTH: the text, and the entries and values its names found
  char *end;
  union {
    const float *a;   // S_ONE, S_PLAIN, S_OPERATOR: the operands
    char *str;        // S_STRING: the string
  };
  const float *b;
  const BoundNumber *bound;   // S_STEPS, S_CALL, S_OPERATOR of a number: it, bound (its steps unused)
  short n;          // of its steps; -1: the text does not qualify
  unsigned short first;   // of its steps in ExprSteps
  unsigned char depth;    // the evaluator frames the general path nests at most
  unsigned char type;     // of the result: 1 number, 2 string
  unsigned char op;       // S_PLAIN, S_OPERATOR: the operator's tokentbl row
  Shape shape;
  bool retry;             // a number not bound for taking another's slot: read afresh when met again
};
#define EXPR_MEMO_SIZE 4096
extern Remembered ExprMemos[EXPR_MEMO_SIZE];
// The steps of every remembered expression, handed out in turn: when they
// run out, every expression is forgotten and they are handed out afresh.
#define EXPR_STEPS 8192
extern Step ExprSteps[EXPR_STEPS];

int RunSteps(const Remembered &r, float *f, char **s, int *t, char **end);

// Runs the expression remembered at p: 1 with its type in *t, its value in
// *f or *s, and *end set after it; 0 when nothing is remembered there yet;
// -1 when the text at p is known not to qualify (or cannot run at this
// stack depth): evaluate it in full.
[[gnu::always_inline]] inline int RunRemembered(char *p, float *f, char **s, int *t, char **end) {
  const Remembered &r = ExprMemos[TextSlot(p, EXPR_MEMO_SIZE)];
  if (!Knows(r.tag, p, ON_BOTH)) return 0;
  if (r.shape <= S_OPERATOR || StackDepth >= STACK_DEPTH_LIMIT) return RunSteps(r, f, s, t, end);
  *end = r.end;
  if (r.shape == S_STRING) {
    *s = r.str;
    *t = 2;
    return 1;
  }
  float a = *r.a, b = *r.b;
  *f = r.shape == S_ONE ? a : PlainNumberOp(r.op, a, b);
  *s = nullptr;
  *t = 1;
  return 1;
}
// Reads the expression at p, which the general evaluator has just read up
// to end with a result of the given type, into at most MAX_STEPS steps at
// code (unfused), its operands at evaluator level `level` and below: the
// number of steps, with the deepest level in *depth; -1 when it does not
// qualify.
int ReadSteps(char *p, char *end, int type, int level, Step *code, int *depth);

// Remember the expression at p that the general evaluator just read up to
// end, with a result of the given type.
void Remember(char *p, char *end, int type);
