// One driver and at most one generator per pin; the script is one event at
// the time of its next line. Edge k of a generator that started at t0 is
// due at t0 + k periods, computed afresh each time, so no rounding adds up
// over a long run. Their events are deferrable: an idle board need not wake
// for an edge, which runs in its turn (at its own time) when the board does.
#include "PinSignals.h"
#include <cmath>
#include <cstdio>
#include <memory>
#include "Board.h"
#include "Clock.h"
#include "Connector.h"
#include "Ports.h"

namespace {

const Peripheral kSources{"the pin signals", nullptr, nullptr};   // idle policy only: never busy

struct Source {
  char name[32];
  PinDriver driver;
  PinValue value;
  // a generator
  uint64_t start = 0;    // the time of the first rising edge
  double period = 0, high = 0;   // board counts
  uint64_t cycle = 0;    // the rising edge of this cycle has been made
  bool isHigh = false;

  explicit Source(int pin) : driver(name, ConnectorIn(pin).port, ConnectorIn(pin).bit) {
    snprintf(name, sizeof name, "the signal on pin %d", pin);
  }
};

std::unique_ptr<Source> sources[CONNECTOR_PINS];
std::vector<PinSetting> initial;
std::vector<StimulusLine> script;
size_t nextLine;
uint64_t poweredAt;
bool attached, running;

void Edge(void *ctx);

uint64_t Rise(const Source &s, uint64_t k) { return s.start + (uint64_t)std::llround((double)k * s.period); }

void ScheduleEdge(Source &s) {
  uint64_t due = s.isHigh ? Rise(s, s.cycle) + (uint64_t)std::llround(s.high) : Rise(s, s.cycle + 1);
  ClockSchedule(Edge, &s, due, &kSources);
}

void Edge(void *ctx) {
  Source &s = *(Source *)ctx;
  if (s.isHigh) {
    s.isHigh = false;
  } else {
    s.cycle++;
    s.isHigh = true;
  }
  PinDrive(s.driver, s.isHigh);
  ScheduleEdge(s);
}

void Apply(int pin, const PinValue &v) {
  if (!sources[pin]) sources[pin] = std::make_unique<Source>(pin);
  Source &s = *sources[pin];
  ClockCancel(Edge, &s);
  s.value = v;
  switch (v.kind) {
    case PinValue::Open: PinDrive(s.driver, PIN_FLOAT); break;
    case PinValue::Low: PinDrive(s.driver, 0); break;
    case PinValue::High: PinDrive(s.driver, 1); break;
    case PinValue::Volts: PinDriveVolts(s.driver, v.volts); break;
    case PinValue::Square:
      s.period = COUNTS_PER_SECOND / v.hz;
      s.high = s.period * v.duty / 100;
      // Every period has both edges, one count apart at the least; 0 and
      // 100 percent are a steady level.
      if (v.duty > 0 && v.duty < 100) s.high = std::fmin(std::fmax(s.high, 1.0), s.period - 1);
      if (v.duty <= 0 || v.duty >= 100) {
        PinDrive(s.driver, v.duty >= 100);
        break;
      }
      s.start = BoardNow();
      s.cycle = 0;
      s.isHigh = true;   // the wave starts with its rising edge, now
      PinDrive(s.driver, 1);
      ScheduleEdge(s);
      break;
  }
}

void Script(void *) {
  while (nextLine < script.size() && poweredAt + script[nextLine].at <= BoardNow()) {
    const StimulusLine &l = script[nextLine++];
    Apply(l.set.pin, l.set.value);
  }
  if (nextLine < script.size()) ClockSchedule(Script, nullptr, poweredAt + script[nextLine].at, &kSources);
}

// At power-up the sources take their first values; after a reset of the
// chip (its clock's events are gone) they carry on where they were.
void PowerUp() {
  if (!attached) return;
  if (!running) {
    running = true;
    poweredAt = BoardNow();
    nextLine = 0;
    for (const PinSetting &p : initial) Apply(p.pin, p.value);
  } else {
    for (auto &s : sources)
      if (s && s->value.kind == PinValue::Square && s->value.duty > 0 && s->value.duty < 100) ScheduleEdge(*s);
  }
  Script(nullptr);
}

void SwitchOff() {
  for (auto &s : sources)
    if (s) {
      ClockCancel(Edge, s.get());
      PinDetach(s->driver);
      s.reset();
    }
  attached = running = false;
  initial.clear();
  script.clear();
}

}  // namespace

void PinSignalsAttach(const std::vector<PinSetting> &atPowerUp, const std::vector<StimulusLine> &lines) {
  initial = atPowerUp;
  script = lines;
  attached = true;
  running = false;
  BoardAtPowerUp(PowerUp);
  BoardAtSwitchOff(SwitchOff);
}

void PinSignalSet(int pin, const PinValue &value) {
  if (pin < 0 || pin >= CONNECTOR_PINS) return;
  BoardAtSwitchOff(SwitchOff);   // the source goes with the power, however it was set
  Apply(pin, value);
}
