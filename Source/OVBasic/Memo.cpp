// The program generation's one counter (Memo.h).
// Module: OVBasic.
#include "Memo.h"

void ProgramChanged(void) { Generations.program++; }
