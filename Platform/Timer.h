// Timers 1 to 5: 16-bit counters of the peripheral clock through the
// prescaler (Timer 1: 1, 8, 64, 256; Timers 2 to 5: 1, 2, 4, 8, 16, 32, 64,
// 256). At each match of TMRx with PRx the count restarts and the interrupt
// flag is set. PRx is compared continuously: a new value ahead of the count
// ends the running period, one behind it waits for the count to wrap.
#pragma once
#include "Peripheral.h"

// The firmware runs `model`'s service from timer n's interrupt: the timer's
// matches are deferrable for that model (its idle policy decides whether an
// idle sleep wakes for them).
void TimerServes(int n, const Peripheral *model);
