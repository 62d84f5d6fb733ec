// Numeric expressions bound once (BoundNumber.h). For now a bound number is
// its text, run by the evaluator.
// Module: OVBasic.
#include "BoundNumber.h"

#define BOUND_NUMBERS 4096
static BoundNumber Bound[BOUND_NUMBERS];
static unsigned BoundUsed;

const BoundNumber *BindNumber(char *p, char *end) {
  (void)end;
  if (!InProgramText(p)) return nullptr;
  if (BoundUsed == BOUND_NUMBERS) {
    VariablesChanged();
    BoundUsed = 0;
  }
  BoundNumber &b = Bound[BoundUsed++];
  b.text = p;
  return &b;
}
