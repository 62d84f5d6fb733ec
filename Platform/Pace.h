// How the firmware's one thread keeps pace with the wall clock. On a PC a
// ticker thread raises BoardDue every millisecond, so the statement loop
// looks at the clock only then, and an idle sleep waits on a condition that
// new input cuts short. In a browser there is only the page's thread: no
// one else can raise BoardDue, so it stays raised and the turns themselves
// are counted, and every sleep (and a busy machine every few milliseconds)
// hands control back to the page, which wakes it again.
#pragma once
#include <cstdint>

void PaceStart(bool ticking);   // power on; ticking: raise BoardDue on the wall clock (not the manual clock)
void PaceStop(void);            // power off
bool PaceTurn(void);            // a statement's turn at BoardDue: true when it is to look at the clock
void PaceSleep(uint64_t ns);    // sleep on the wall clock; PaceWake ends it early
// Wait on the wall clock while the machine is ahead of it, ended early only
// when `stop` says so at a wake (a browser's page may end it sooner).
void PaceHold(uint64_t ns, bool (*stop)(void));
void PaceWake(void);            // any thread: something arrived for the firmware
