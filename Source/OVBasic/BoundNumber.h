// A numeric expression of the program text bound once: what the statement
// loop's bound statements (an assignment, a condition, a loop's limits, a
// selector) run instead of reading the text again. It is a small tree of
// specialised nodes with its scalars' addresses, its constants, its array
// entries, its operators and its functions resolved, computing the same
// float operations in the same order, with the same errors, as the
// evaluator does reading the text. A bound number rests on the text and on
// the entries its names found (ON_BOTH): its holder keeps the Stamp of the
// moment it was bound and runs it only while that stamp is fresh.
// Module: OVBasic.
#pragma once
#include "Memo.h"
#include "MathFunctions.h"

struct BoundNumber {
  float (*run)(const BoundNumber *);
  union {
    const float *v;          // the left or only operand: a scalar
    float k;                 //   a constant
    const BoundNumber *a;    //   a node
  };
  union {
    const float *w;          // the right operand: a scalar
    float j;                 //   a constant
    const BoundNumber *b;    //   a node
    MathFunction fn;         // a one-number function
    char *arg;               // a function called as the evaluator calls it: its token
  };
  char *text;                // where its expression starts
  union {
    char *args;              // a one-number function: its argument text
    float i;                 // a second right operand (Pair): a constant
    const float *u;          //   or a scalar
  };
  short idx;                 // an array's entry; a called function's evaluator level
  unsigned char len;         // a function: the length of its argument text
  bool inplace;              //   whether that text reads the same where it stands
  unsigned char depth;       // the evaluator levels the text's reading nests at most
};

// The evaluator levels a bound number may nest at most.
#define BOUND_DEPTH 16

// Binds the numeric expression the evaluator has just read from p (program
// text) up to end; null when it cannot be bound: evaluate the text instead.
// Call it with a stamp taken before that reading: what it gives is valid
// while that stamp stays fresh for ON_BOTH (running out of room forgets
// every bound number by making the variables' generation move on; none is
// bound then while a bound number calls a function out). level is
// the evaluator level the text was read at (1 for a statement's own
// expression, 2 for an array subscript it stores into).
const BoundNumber *BindNumber(char *p, char *end, int level = 1);

// Where a bound number that is a lone scalar or constant reads it (valid
// as long as the bound number), else null.
const float *LoneOperand(const BoundNumber *b);

// Its value, with every error the evaluator would raise reading the text:
// where that reading would reach the stack's limit, it is the reading.
inline float RunNumber(const BoundNumber *b) {
  if (StackDepth + b->depth > STACK_DEPTH_LIMIT) [[unlikely]] return getnumber(b->text);
  return b->run(b);
}
