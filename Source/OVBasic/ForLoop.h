// What the FOR stack keeps beside each loop, and the NEXT that closes the
// innermost loop by naming its variable, recognised without reading the
// name again: the statement loop runs that NEXT itself.
#pragma once
#include "OVBasic.h"
#include "TextCache.h"

struct ForFacts {
  int line;       // line of forptr
  int nextline;   // line of the matching NEXT
  // The loop's variable entry when its NEXT names just that scalar (else -1).
  int entry, len;   // len: the length of that entry's name
  // The generations at which the NEXT was last found to name that entry:
  // until either changes, neither the name nor the entry can have.
  unsigned pgen, vgen;
};
extern ForFacts ForFact[MAXFORLOOPS];

// NEXT with the arguments at args, when it closes the innermost loop and was
// found to name its variable at these generations: steps it and goes back
// to the loop's start or leaves it; false when the full NEXT must run.
inline bool NextOfInnermost(const char *args) {
  int i = forindex - 1;
  if (i < 0) return false;
  s_forstack &f = forstack[i];
  const ForFacts &k = ForFact[i];
  if (f.nextid != args || k.pgen != ProgramGeneration || k.vgen != VarGeneration) return false;
  float step = f.stepvalue, x = *f.var + step;
  *f.var = x;
  if ((step >= 0 && x <= f.tovalue) || (step < 0 && x >= f.tovalue)) {
    nextstmt = f.forptr;
    CurrentLineNbr = k.line;
  } else {
    forindex--;
  }
  return true;
}
