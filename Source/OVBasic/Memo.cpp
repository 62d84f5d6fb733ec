// The program generation's one counter (Memo.h).
#include "Memo.h"

void ProgramChanged(void) { Generations.program++; }
