// The law of OC2 is worked out again at every write of its registers and at
// every change of its timer's course; between them the timer's matches only
// repeat what the law already says.
#include "OutputCompare.h"
#include "BoardInternal.h"
#include "Clock.h"
#include "Ports.h"
#include "RegisterBus.h"
#include "Timer.h"
#include "Watchers.h"

namespace {

void Oc2Reset();
const Peripheral kOc2{"output compare 2", Oc2Reset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kOc2);

PinDriver pin{"OC2", PORT_D, 1, true};
Oc2Wave wave{0, false, 0, CLOCK_NEVER, CLOCK_NEVER, 1, 0};
uint32_t lawDuty;   // the OC2RS the law's later periods take

Watchers<Oc2WatchFn, 4> watchers{"listeners of OC2"};

bool Pwm(uint32_t con) {
  uint32_t mode = con & OCCON_OCM_MASK;
  return (con & OCCON_ON) && (mode == OCM_PWM || mode == OCM_PWM_FAULT);
}

// The periods since the last law began with OC2RS latched into OC2R.
bool Latched(uint64_t now) { return wave.on && now >= wave.periodStart; }

// `dutyWritten`: OC2R has just been written, and the firmware's value stands.
void Refresh(bool dutyWritten) {
  uint64_t now = g_board_now;
  uint32_t con = SfrStored(OC2CON.addr);
  bool on = Pwm(con);
  if (!on && !wave.on) return;
  int level = on && wave.on ? Oc2WaveLevel(wave, now) : 0;   // switched on, the pin starts low
  if (Latched(now) && !dutyWritten) SfrStore(OC2R.addr, lawDuty);
  Oc2Wave w{now, on, level, CLOCK_NEVER, CLOCK_NEVER, 1, 0};
  uint32_t duty = SfrStored(OC2R.addr) & 0xFFFF, next = SfrStored(OC2RS.addr) & 0xFFFF;
  TimerCourse tc = TimerCourseOf(con & OCCON_OCTSEL ? 3 : 2);
  if (on && tc.running) {
    // This period: high until the count reaches OC2R, unless it is past it.
    uint64_t counts = (tc.end - tc.start) / tc.rate;
    if (level && duty < counts && tc.count <= duty) {
      uint64_t fall = tc.start + duty * tc.rate;
      if (fall <= now) w.level = 0;
      else w.fall = fall;
    }
    w.periodStart = tc.end;
    w.period = (tc.pr + 1) * tc.nextRate;
    w.high = next == 0 ? 0 : next > tc.pr ? w.period : next * tc.nextRate;
  }
  wave = w;
  lawDuty = next;
  if (on) PinDrive(pin, wave.level);
  else PinDetach(pin);
  for (int i = 0; i < watchers.count; i++) watchers.list[i].fn(watchers.list[i].ctx, wave);
}

void Written(uint32_t, uint32_t, uint32_t) { Refresh(false); }
void DutyWritten(uint32_t, uint32_t, uint32_t) { Refresh(true); }

uint32_t DutyRead(uint32_t, uint32_t stored) { return Latched(g_board_now) ? lawDuty : stored; }

void Oc2Reset() {
  SfrAttach(kOc2, OC2CON.addr, nullptr, Written);
  SfrAttach(kOc2, OC2R.addr, DutyRead, DutyWritten);
  SfrAttach(kOc2, OC2RS.addr, nullptr, Written);
  TimerWatchCourse(2, [] {
    if (!(SfrStored(OC2CON.addr) & OCCON_OCTSEL)) Refresh(false);
  });
  TimerWatchCourse(3, [] {
    if (SfrStored(OC2CON.addr) & OCCON_OCTSEL) Refresh(false);
  });
  // The port's reset takes the pin back; the listeners hear the silence.
  wave = Oc2Wave{g_board_now, false, 0, CLOCK_NEVER, CLOCK_NEVER, 1, 0};
  lawDuty = 0;
  for (int i = 0; i < watchers.count; i++) watchers.list[i].fn(watchers.list[i].ctx, wave);
}

}  // namespace

int Oc2WaveLevel(const Oc2Wave &w, uint64_t t) {
  if (!w.on) return 0;
  if (t < w.periodStart) return t < w.fall ? w.level : 0;
  return (t - w.periodStart) % w.period < w.high;
}

uint64_t Oc2WaveHighTime(const Oc2Wave &w, uint64_t t0, uint64_t t1) {
  if (!w.on) return 0;
  // high time in [since, t)
  auto upTo = [&w](uint64_t t) -> uint64_t {
    if (t <= w.since) return 0;
    uint64_t first = t < w.periodStart ? t : w.periodStart;
    uint64_t h = w.level ? (first < w.fall ? first : w.fall) - w.since : 0;
    if (t <= w.periodStart) return h;
    uint64_t d = t - w.periodStart, r = d % w.period;
    return h + d / w.period * w.high + (r < w.high ? r : w.high);
  };
  return t1 > t0 ? upTo(t1) - upTo(t0) : 0;
}

uint64_t Oc2WaveNextEdge(const Oc2Wave &w, uint64_t t) {
  if (!w.on) return CLOCK_NEVER;
  int level = Oc2WaveLevel(w, t);
  uint64_t from = t;
  if (t < w.periodStart) {
    if (level && w.fall > t && w.fall < w.periodStart) return w.fall;
    if (w.periodStart == CLOCK_NEVER) return CLOCK_NEVER;
    if (Oc2WaveLevel(w, w.periodStart) != level) return w.periodStart;
    from = w.periodStart;
  }
  if (w.high == 0 || w.high >= w.period) return CLOCK_NEVER;   // the level holds
  uint64_t phase = (from - w.periodStart) % w.period, start = from - phase;
  return phase < w.high ? start + w.high : start + w.period;
}

const Oc2Wave &Oc2Output(void) { return wave; }

void Oc2Watch(Oc2WatchFn fn, void *ctx) { watchers.Add(fn, ctx); }
void Oc2Unwatch(Oc2WatchFn fn, void *ctx) { watchers.Remove(fn, ctx); }
