// A small array of pending events, scanned for the earliest: there are only
// a handful of peripherals, and the scan beats keeping a heap in order.
#include "Clock.h"
#include <cstdio>
#include <cstdlib>
#include "BoardInternal.h"
#include "Interrupts.h"

uint64_t g_board_now;   // the board's current time (Board.cpp reads it)
unsigned BoardTimeRuns;

namespace {
struct Event {
  uint64_t due;
  ClockEventFn fn;
  void *ctx;
  const Peripheral *deferrable;
};
constexpr int kMaxEvents = 32;
Event events[kMaxEvents];
int count;
uint64_t nextDue = CLOCK_NEVER;
uint64_t runningTo;

void Recompute() {
  nextDue = CLOCK_NEVER;
  for (int i = 0; i < count; i++)
    if (events[i].due < nextDue) nextDue = events[i].due;
}

int Find(ClockEventFn fn, void *ctx) {
  for (int i = 0; i < count; i++)
    if (events[i].fn == fn && events[i].ctx == ctx) return i;
  return -1;
}
}  // namespace

void ClockReset(void) {
  count = 0;
  nextDue = CLOCK_NEVER;
}

void ClockSchedule(ClockEventFn fn, void *ctx, uint64_t due, const Peripheral *deferrable) {
  int i = Find(fn, ctx);
  bool moved = i >= 0;
  if (moved && events[i].due == due) {   // a tick rewriting its own period: nothing moves
    events[i].deferrable = deferrable;
    return;
  }
  if (!moved) {
    if (count == kMaxEvents) {
      fprintf(stderr, "ondravel: event queue full\n");
      abort();
    }
    i = count++;
  }
  events[i] = {due, fn, ctx, deferrable};
  // Only an event moved later can have been the earliest.
  if (due < nextDue) nextDue = due;
  else if (moved) Recompute();
}

void ClockCancel(ClockEventFn fn, void *ctx) {
  int i = Find(fn, ctx);
  if (i < 0) return;
  events[i] = events[--count];
  Recompute();
}

uint64_t ClockNextDue(void) { return nextDue; }

uint64_t ClockNextWake(void) { return ClockNextWakeBut(nullptr); }

uint64_t ClockNextWakeBut(ClockEventFn overlooked) {
  uint64_t due = CLOCK_NEVER;
  for (int i = 0; i < count; i++) {
    const Event &e = events[i];
    bool busy = e.deferrable && e.deferrable->busy && e.deferrable->busy();
    if (e.fn == overlooked && !busy) continue;
    if (e.due < due && (!e.deferrable || busy)) due = e.due;
  }
  return due;
}

unsigned ClockStamp(void) { return BoardTimeRuns; }
uint64_t ClockRunningTo(void) { return runningTo; }

void ClockRunUntil(uint64_t t) {
  unsigned instants = 0;
  BoardTimeRuns++;
  runningTo = t;
  while (nextDue <= t) {
    // A timer set to a tiny period can keep the board here for good, as an
    // interrupt storm would on the chip: switching off must still work.
    if ((++instants & 1023) == 0) BoardCheckStop();
    uint64_t instant = nextDue;
    if (instant > g_board_now) g_board_now = instant;
    // Fire everything due at this instant; each may reschedule itself later.
    while (nextDue == instant) {
      int i = 0;
      while (events[i].due != instant) i++;
      Event e = events[i];
      events[i] = events[--count];
      Recompute();
      BoardTimeRuns++;
      e.fn(e.ctx);
    }
    InterruptDispatch();
  }
  if (t > g_board_now) g_board_now = t;
  InterruptDispatch();
}
