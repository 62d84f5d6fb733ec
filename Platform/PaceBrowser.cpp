// The browser's pace. The page's one thread runs the firmware, so the
// firmware must hand control back (its stack put aside and taken up again
// later) to let the page draw, take keys and fire timers. BoardDue stays
// raised and the statement loop's turns are counted instead: every so many
// turns the board looks at the clock, the count tuned so that a look comes
// about every tenth of a millisecond, and a machine that has not handed
// over for a few milliseconds does so at once.
// A sleep is a timer that new input cuts short; a wait too short for a
// timer spins, handing over as a busy machine does.
#include "Pace.h"
#include <emscripten.h>
#include "Hal.h"
#include "Interrupts.h"

// Hands control to the page for `ms` (0: just long enough for it to run
// what waits). The browser stretches a timer set from a timer to 4 ms, so a
// shorter wait is resumed from a message that its timer posts; a wait that
// long at least is resumed by the timer itself.
// With the browser's suspendable calls the page made this import one that
// suspends on the promise it returns; with Asyncify it puts the stack aside.
EM_JS(void, PaceHandOverToPage, (double ms), {
  var pace = Module.ovPace;
  if (!pace) {
    var channel = new MessageChannel();
    pace = Module.ovPace = {resume: null, timer: 0, post: function() { channel.port2.postMessage(0); }};
    channel.port1.onmessage = function() {
      var resume = pace.resume;
      pace.resume = null;
      if (resume) resume();
    };
  }
  var wait = function(resume) {
    pace.resume = resume;
    if (ms >= 4) {
      pace.timer = setTimeout(function() {
        pace.timer = 0;
        pace.resume = null;
        resume();
      }, Math.round(ms));
    } else if (ms > 0) {
      pace.timer = setTimeout(function() {
        pace.timer = 0;
        pace.post();
      }, Math.ceil(ms));
    } else {
      pace.post();
    }
  };
  if (typeof Asyncify == "undefined") return new Promise(wait);
  Asyncify.handleSleep(wait);
});

EM_JS(void, PaceCutSleepShort, (void), {
  var pace = Module.ovPace;
  if (pace && pace.resume && pace.timer) {
    clearTimeout(pace.timer);
    pace.timer = 0;
    pace.post();
  }
});

namespace {

constexpr double kLookEveryMs = 0.1;
constexpr int kMostTurnsPerLook = 1 << 16;
constexpr double kBusiestMs = 8;          // the longest a running machine keeps the page waiting
constexpr double kShortestSleepMs = 0.25;

int turnsLeft = 1, turnsPerLook = 1;
double lastLook, lastHandOver;

void HandOver(double ms) {
  PaceHandOverToPage(ms);
  lastHandOver = emscripten_get_now();
}

void HandOverIfBusy(double now) {
  if (now - lastHandOver >= kBusiestMs) HandOver(0);
}

}  // namespace

void PaceStart(bool) {
  BoardDue = true;
  turnsLeft = turnsPerLook = 1;
  lastLook = lastHandOver = emscripten_get_now();
}

void PaceStop(void) {}

bool PaceTurn(void) {
  // An interrupt the foreground has just unmasked is served at once, as on a PC.
  if (--turnsLeft > 0 && !InterruptPending()) return false;
  double now = emscripten_get_now(), spent = now - lastLook;
  lastLook = now;
  if (spent < kLookEveryMs / 2 && turnsPerLook < kMostTurnsPerLook) turnsPerLook *= 2;
  else if (spent > kLookEveryMs * 2 && turnsPerLook > 1) turnsPerLook /= 2;
  turnsLeft = turnsPerLook;
  HandOverIfBusy(now);
  return true;
}

void PaceSleep(uint64_t ns) {
  double ms = (double)ns / 1e6;
  if (ms < kShortestSleepMs) return HandOverIfBusy(emscripten_get_now());
  HandOver(ms);
}

// Ending sooner only lets the machine run a little ahead of the clock.
void PaceHold(uint64_t ns, bool (*)(void)) { PaceSleep(ns); }

void PaceWake(void) { PaceCutSleepShort(); }
