// The board's virtual time (peripheral-clock counts of 12.5 ns) and the one
// time-ordered queue of peripheral events. An event is a callback at a due
// time; it reschedules itself if it repeats. Only the firmware thread
// touches the queue.
#pragma once
#include <cstdint>
#include "Peripheral.h"

#define COUNTS_PER_SECOND 80000000ull
#define COUNTS_PER_MS 80000ull
#define COUNTS_PER_US 80ull
#define CLOCK_NEVER UINT64_MAX

using ClockEventFn = void (*)(void *ctx);

void ClockReset(void);                                  // empty queue; time keeps its value
// (Re)places the event of fn+ctx. An event deferrable for a model follows
// that model's idle policy: an idle sleep wakes for it only while the model
// is busy (a tick that only matters when there is traffic).
void ClockSchedule(ClockEventFn fn, void *ctx, uint64_t due, const Peripheral *deferrable = nullptr);
void ClockCancel(ClockEventFn fn, void *ctx);
uint64_t ClockNextDue(void);                            // CLOCK_NEVER when nothing waits
uint64_t ClockNextWake(void);                           // the next event an idle sleep must wake for
uint64_t ClockNextWakeBut(ClockEventFn overlooked);     // ... leaving fn's events out but a busy model's
// Counts every event fired and every ClockRunUntil begun (BoardTimeRuns): a
// model whose event finds the count one past what it saw at its last one
// knows that nothing else has run since, neither the firmware nor another
// event.
unsigned ClockStamp(void);
uint64_t ClockRunningTo(void);   // inside ClockRunUntil: its t
// Fire every event due up to t in time order (interrupts dispatched after
// each instant), then leave the board's time at t.
void ClockRunUntil(uint64_t t);
