// Timers 1 to 5: 16-bit counters of the peripheral clock through the
// prescaler (Timer 1: 1, 8, 64, 256; Timers 2 to 5: 1, 2, 4, 8, 16, 32, 64,
// 256). At each match of TMRx with PRx the count restarts and the interrupt
// flag is set. PRx is compared continuously: a new value ahead of the count
// ends the running period, one behind it waits for the count to wrap.
#pragma once
#include <cstdint>
#include "Peripheral.h"

// The firmware runs `model`'s service from timer n's interrupt: the timer's
// matches are deferrable for that model (its idle policy decides whether an
// idle sleep wakes for them). `quiet`, when given, says that the service
// would find nothing to do now and did nothing at the last tick: then, while
// nothing else runs, the ticks up to the next other event pass unseen, the
// count kept as if each had matched.
void TimerServes(int n, const Peripheral *model, bool (*quiet)(void) = nullptr);

// The next event an idle sleep must wake for, the timers' matches left out:
// for a wait in which no output that their ticks drive is on (they catch up
// on waking, at their own times).
uint64_t TimerNextWakeButMatches(void);

// Where timer n's count stands and where it is going, for the output compare
// units it clocks. In this period the count was 0 at `start` and advances one
// every `rate` board counts; the period ends at the match `end` (CLOCK_NEVER
// while stopped), and every period after it is PR + 1 counts of `nextRate`.
struct TimerCourse {
  bool running;
  uint32_t count;   // TMR now
  uint32_t pr;
  uint64_t start, rate, end, nextRate;
};
TimerCourse TimerCourseOf(int n);
// fn runs after every change of course that the course did not foretell: the
// timer starts or stops, or TMR or PR is written. Its matches are foretold.
void TimerWatchCourse(int n, void (*fn)(void));
