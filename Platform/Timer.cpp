// Each running timer keeps the board time at which its count was 0 and one
// event at its next match; TMRx is computed from the board time when read.
#include "Timer.h"
#include <cstdio>
#include <cstdlib>
#include "BoardInternal.h"
#include "Clock.h"
#include "Interrupts.h"
#include "RegisterBus.h"

namespace {

void TimersReset();
const Peripheral kTimers{"timers", TimersReset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kTimers);

struct TimerModel {
  int n;
  uint32_t con, tmr, pr;
  int irq;
  bool running;
  uint64_t start;        // board time when TMR was 0
  uint64_t rate;
  uint64_t end;          // board time of the next match
  const Peripheral *serves;   // the model whose idle policy the matches follow
  bool (*quiet)(void);        // its service has nothing to do (TimerServes)
  unsigned stamp;             // ClockStamp at the last match
  void (*watchers[2])(void);  // told of changes of course
  uint32_t *conCell, *prCell; // the registers' stored values, held directly: a match runs every tick
};

TimerModel timers[6] = {
    {},
    {1, T1CON.addr, TMR1.addr, PR1.addr, IRQ_T1, false, 0, 1, 0, nullptr, nullptr, 0, {}, nullptr, nullptr},
    {2, T2CON.addr, TMR2.addr, PR2.addr, IRQ_T2, false, 0, 1, 0, nullptr, nullptr, 0, {}, nullptr, nullptr},
    {3, T3CON.addr, TMR3.addr, PR3.addr, IRQ_T3, false, 0, 1, 0, nullptr, nullptr, 0, {}, nullptr, nullptr},
    {4, T4CON.addr, TMR4.addr, PR4.addr, IRQ_T4, false, 0, 1, 0, nullptr, nullptr, 0, {}, nullptr, nullptr},
    {5, T5CON.addr, TMR5.addr, PR5.addr, IRQ_T5, false, 0, 1, 0, nullptr, nullptr, 0, {}, nullptr, nullptr},
};

TimerModel *ByAddr(uint32_t addr) {
  for (int i = 1; i <= 5; i++)
    if (addr == timers[i].con || addr == timers[i].tmr || addr == timers[i].pr) return &timers[i];
  return nullptr;
}

uint64_t Prescale(const TimerModel &t) {
  uint32_t ps = (*t.conCell >> TCON_TCKPS_POS);
  if (t.n == 1) {
    static const uint64_t a[4] = {1, 8, 64, 256};
    return a[ps & 3];
  }
  static const uint64_t b[8] = {1, 2, 4, 8, 16, 32, 64, 256};
  return b[ps & 7];
}

uint32_t Count(const TimerModel &t) {
  if (!t.running) return SfrStored(t.tmr);
  uint64_t c = (g_board_now - t.start) / t.rate;
  return (uint32_t)(c & 0xFFFF);
}

void Match(void *ctx);

// Schedules the next match from a count of `from`: the comparator matches
// whenever TMR equals PR, so a PR still ahead of the count ends this period
// and one already passed waits for the count to wrap.
void ScheduleMatch(TimerModel &t, uint64_t from) {
  uint64_t pr = *t.prCell & 0xFFFF;
  uint64_t ticks = from <= pr ? pr + 1 : 0x10000ull + pr + 1;
  t.end = t.start + ticks * t.rate;
  ClockSchedule(Match, &t, t.end, t.serves);
}

void Tell(const TimerModel &t) {
  for (auto fn : t.watchers)
    if (fn) fn();
}

void Match(void *ctx) {
  TimerModel &t = *(TimerModel *)ctx;
  unsigned stamp = ClockStamp();
  bool alone = stamp == t.stamp + 1;   // only this timer has run since its last match
  t.stamp = stamp;
  // The count matched PR at this instant: restart from 0 with the current
  // prescaler and PR, which is how a PR written during a period takes effect.
  t.start = g_board_now;
  t.rate = Prescale(t) * PeripheralClockCounts();
  if (alone && t.quiet && t.quiet()) {
    // This tick and the next ones before anything else runs would find what
    // the last one found: nothing. The count restarts at the last of them.
    uint64_t period = ((*t.prCell & 0xFFFF) + 1) * t.rate;
    uint64_t other = ClockNextDue(), last = ClockRunningTo();
    if (other <= last) last = other - 1;
    if (last >= g_board_now) {
      t.start += (last - g_board_now) / period * period;
      ScheduleMatch(t, 0);
      return;
    }
  }
  IrqRaise(t.irq);
  ScheduleMatch(t, 0);
}

void Start(TimerModel &t, uint32_t from) {
  t.rate = Prescale(t) * PeripheralClockCounts();
  t.start = g_board_now - (uint64_t)from * t.rate;
  t.running = true;
  ScheduleMatch(t, from);
}

void Stop(TimerModel &t) {
  SfrStore(t.tmr, Count(t));
  t.running = false;
  ClockCancel(Match, &t);
}

void ConWritten(uint32_t addr, uint32_t value, uint32_t old) {
  TimerModel &t = *ByAddr(addr);
  if ((value & TCON_T32) && (t.n == 2 || t.n == 4))
    fprintf(stderr, "ondravel: 32-bit timer pairs are not modelled\n");
  bool on = value & TCON_ON, was = old & TCON_ON;
  if (was) Stop(t);
  if (on) Start(t, SfrStored(t.tmr));
  if (on || was) Tell(t);
}

void TmrWritten(uint32_t addr, uint32_t value, uint32_t) {
  TimerModel &t = *ByAddr(addr);
  SfrStore(t.tmr, value & 0xFFFF);
  if (t.running) Start(t, value & 0xFFFF);
  Tell(t);
}

uint32_t TmrRead(uint32_t addr, uint32_t) { return Count(*ByAddr(addr)); }

// PR is compared continuously, so a new value takes effect in this period.
void PrWritten(uint32_t addr, uint32_t value, uint32_t) {
  TimerModel &t = *ByAddr(addr);
  *t.prCell = value & 0xFFFF;
  if (t.running) {
    uint64_t raw = (g_board_now - t.start) / t.rate;
    if (raw > 0xFFFF) Start(t, (uint32_t)(raw & 0xFFFF));
    else ScheduleMatch(t, raw);
  }
  Tell(t);
}

void TimersReset() {
  for (int i = 1; i <= 5; i++) {
    TimerModel &t = timers[i];
    t.conCell = SfrCell(t.con);
    t.prCell = SfrCell(t.pr);
    t.running = false;
    t.rate = 1;
    ClockCancel(Match, &t);
    SfrAttach(kTimers, t.con, nullptr, ConWritten);
    SfrAttach(kTimers, t.tmr, TmrRead, TmrWritten);
    SfrAttach(kTimers, t.pr, nullptr, PrWritten);
  }
}

}  // namespace

void TimerServes(int n, const Peripheral *model, bool (*quiet)(void)) {
  timers[n].serves = model;
  timers[n].quiet = quiet;
}

uint64_t TimerNextWakeButMatches(void) { return ClockNextWakeBut(Match); }

TimerCourse TimerCourseOf(int n) {
  const TimerModel &t = timers[n];
  TimerCourse c{};
  c.running = t.running;
  c.count = Count(t);
  c.pr = SfrStored(t.pr) & 0xFFFF;
  c.start = t.start;
  c.rate = t.rate;
  c.end = t.running ? t.end : CLOCK_NEVER;
  c.nextRate = Prescale(t) * PeripheralClockCounts();
  return c;
}

void TimerWatchCourse(int n, void (*fn)(void)) {
  TimerModel &t = timers[n];
  for (auto &w : t.watchers)
    if (w == fn) return;
  for (auto &w : t.watchers)
    if (!w) {
      w = fn;
      return;
    }
  fprintf(stderr, "ondravel: too many watchers of timer %d\n", n);
  abort();
}
