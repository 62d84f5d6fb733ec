// The board's virtual time (peripheral-clock counts of 12.5 ns) and the one
// time-ordered queue of peripheral events. An event is a callback at a due
// time; it reschedules itself if it repeats. Only the firmware thread
// touches the queue.
#pragma once
#include <cstdint>

#define COUNTS_PER_SECOND 80000000ull
#define COUNTS_PER_MS 80000ull
#define COUNTS_PER_US 80ull
#define CLOCK_NEVER UINT64_MAX

using ClockEventFn = void (*)(void *ctx);

void ClockReset(void);                                  // empty queue; time keeps its value
void ClockSchedule(ClockEventFn fn, void *ctx, uint64_t due);  // (re)places the event of fn+ctx
void ClockCancel(ClockEventFn fn, void *ctx);
uint64_t ClockNextDue(void);                            // CLOCK_NEVER when nothing waits
uint64_t ClockNextDueExcept(void *ctx);                 // the same, leaving out the events of ctx
// Fire every event due up to t in time order (interrupts dispatched after
// each instant), then leave the board's time at t.
void ClockRunUntil(uint64_t t);
