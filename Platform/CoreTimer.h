// The processor's core timer: Count runs at half the system clock (one
// count per two board counts) and sets the core timer flag (IRQ_CT) each
// time it reaches Compare, at that exact board time. Reached through the
// processor's coprocessor 0 registers (CP0Read, CP0Write).
#pragma once
#include <cstdint>

uint32_t CoreTimerCount(void);
uint32_t CoreTimerCompare(void);
void CoreTimerSetCount(uint32_t value);
void CoreTimerSetCompare(uint32_t value);
