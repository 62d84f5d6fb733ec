// Output Compare 2 in its PWM modes, clocked by Timer 2 (or 3), on RD1: the
// sound output. At each match of its timer (a new period) OC2R takes the
// value of OC2RS and the pin goes high, unless that value is 0; it goes low
// when the count reaches OC2R, and stays high if OC2R is beyond PR. Switched
// on, the pin starts low. Other units and modes only hold their registers.
//
// The output is published as its law, not edge by edge: what it does from a
// given time until the next register write, so a tone of any pitch costs no
// event at all, and whoever listens (a recording, a speaker, a trace) reads
// the level, or the time spent high, at any moment it likes. RD1 itself is
// set only at those changes; the sound's listeners follow the law instead.
#pragma once
#include <cstdint>

struct Oc2Wave {
  uint64_t since;         // the law holds from this board time until the next one
  bool on;                // OC2 has its pin in a PWM mode; off, the sound is silent
  int level;              // the level from `since` ...
  uint64_t fall;          // ... until it falls here (CLOCK_NEVER: it does not)
  uint64_t periodStart;   // the next period starts here (CLOCK_NEVER: the timer is stopped)
  uint64_t period, high;  // then every period lasts `period` board counts, high for the first `high`
};

int Oc2WaveLevel(const Oc2Wave &w, uint64_t t);                       // 0 or 1; 0 when off
uint64_t Oc2WaveHighTime(const Oc2Wave &w, uint64_t t0, uint64_t t1); // board counts high in [t0, t1)
uint64_t Oc2WaveNextEdge(const Oc2Wave &w, uint64_t t);                // the first change after t, or CLOCK_NEVER

const Oc2Wave &Oc2Output(void);   // the law in force now
// Told on the firmware thread of every new law, as it takes effect (at its `since`).
using Oc2WatchFn = void (*)(void *ctx, const Oc2Wave &next);
void Oc2Watch(Oc2WatchFn fn, void *ctx);   // once per fn and ctx
void Oc2Unwatch(Oc2WatchFn fn, void *ctx);
