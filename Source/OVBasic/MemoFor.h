// What the FOR stack keeps beside each loop so that the NEXT that closes
// the innermost loop by naming its variable is known without reading the
// name again: the statement loop steps that NEXT itself.
// Module: commands.
#pragma once
#include "Memo.h"

struct ForFacts {
  // The loop's variable entry when its NEXT names just that scalar (else -1).
  int entry, len;   // len: the length of that entry's name
  // ON_BOTH: when the NEXT was found to name that entry; until the text or
  // the table changes, neither the name nor the entry can have.
  Stamp made;
};
extern ForFacts ForFact[MAXFORLOOPS];

// NEXT with the arguments at args, when it closes the innermost loop and is
// known to name its variable: steps it as the NEXT handler does, going back
// to the loop's start or leaving it; false when the full NEXT must run.
inline bool NextOfInnermost(const char *args) {
  int i = forindex - 1;
  if (i < 0 || forstack[i].nextid != args || !Fresh(ForFact[i].made, ON_BOTH)) return false;
  if (!StepFor(i)) forindex--;
  return true;
}
