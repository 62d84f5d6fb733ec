// Numeric expressions met in program text, remembered as a short sequence
// of operands and operators once the general evaluator has read them: the
// same operators applied in the same order to the same variables, so a
// program cannot tell whether an expression ran from the text or from its
// sequence. Only names of numeric scalars, number literals, brackets,
// unary minus and NOT, and the numeric infix operators qualify.
#pragma once
#include "OVBasic.h"

// Runs the expression remembered at p: 1 with its value and *end set after
// it; 0 when nothing is remembered there yet; -1 when the text at p is known
// not to qualify (or cannot run at this stack depth): evaluate it in full.
int RunRemembered(char *p, float *f, char **end);
// Remember the expression at p that the general evaluator just read up to
// end, or that it does not qualify.
void Remember(char *p, char *end);

// A number literal as the evaluator reads it (Expression.cpp).
char *GetLiteral(char *p, float *fa);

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
