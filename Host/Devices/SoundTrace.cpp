/*
 * Heard stores each new law and writes its level at once; Next then schedules Edge, which writes
 * the level and calls Next again.
 */
#include "SoundTrace.h"
#include "Board.h"
#include "Clock.h"
#include "OutputCompare.h"
#include "Ports.h"
#include "VcdTrace.h"

namespace {

int wire = -1;
Oc2Wave law;

void Next(uint64_t now);

void Edge(void *) {
  uint64_t now = BoardNow();
  VcdWire(wire, Oc2WaveLevel(law, now));
  Next(now);
}

void Next(uint64_t now) {
  uint64_t at = Oc2WaveNextEdge(law, now);
  // With no edge to come, an Edge still pending from the previous law must go, or it would fire
  // needlessly.
  if (at == CLOCK_NEVER) ClockCancel(Edge, nullptr);
  else ClockSchedule(Edge, nullptr, at);
}

void Heard(void *, const Oc2Wave &w) {
  law = w;
  VcdWire(wire, w.on ? Oc2WaveLevel(w, w.since) : PIN_FLOAT);
  Next(w.since);
}

// The trace ends at switch-off, and so do its edges.
void SwitchOff() {
  Oc2Unwatch(Heard, nullptr);
  ClockCancel(Edge, nullptr);
}

}  // namespace

void SoundTraceAttach(void) {
  wire = VcdAddWire("oc2");
  VcdWire(wire, PIN_FLOAT);
  Oc2Watch(Heard, nullptr);
  BoardAtSwitchOff(SwitchOff);
}
