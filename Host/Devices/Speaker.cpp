// The samples stand on the recording's grid (power-up + n x 5000 / 3 board
// counts). When a tone stops, the speaker fades out the tone that was,
// carried on past its end, rather than a wave that has already gone.
#include "Speaker.h"
#include <cmath>
#include <vector>
#include "Board.h"
#include "Clock.h"
#include "OutputCompare.h"

namespace {

constexpr uint64_t kTick = 5 * COUNTS_PER_MS;
constexpr double kFadeStep = 1.0 / 240;      // 5 ms from silence to full
constexpr double kVolume = 0.2 * 32767;
constexpr size_t kLead = 2400;               // 50 ms ahead of the device, against the host's hiccups
constexpr size_t kMostQueued = 48000;        // a device that stopped listening gets no more than a second

AudioSink *sink;
uint64_t origin, next;   // the grid's start; the next sample to render
Oc2Wave held, lastOn;    // the law now; the last tone
bool active;
double gain;
std::vector<int16_t> out;

uint64_t TimeOf(uint64_t n) { return origin + n * 5000 / 3; }
uint64_t FirstAtOrAfter(uint64_t t) { return t <= origin ? 0 : ((t - origin) * 3 + 4999) / 5000; }

// A tone: OC2 on and its timer running. (Stopping, SOUND stops the timer
// first: a level that holds is silence, as it is to a coupled speaker.)
bool Tone(const Oc2Wave &w) { return w.on && w.periodStart != CLOCK_NEVER; }

void Render(uint64_t t) {
  bool playing = Tone(held);
  const Oc2Wave &source = playing ? held : lastOn;
  double mean = 2.0 * (double)source.high / (double)source.period - 1;   // -1 to 1
  for (uint64_t end = FirstAtOrAfter(t); next < end; next++) {
    uint64_t a = TimeOf(next), b = TimeOf(next + 1);
    double x = Tone(source) ? 2.0 * (double)Oc2WaveHighTime(source, a, b) / (double)(b - a) - 1 - mean : 0;
    if (playing) gain = gain + kFadeStep < 1 ? gain + kFadeStep : 1;
    else gain = gain > kFadeStep ? gain - kFadeStep : 0;
    out.push_back((int16_t)std::lrint(x * gain * kVolume));
  }
}

void Hand() {
  if (out.empty()) return;
  size_t queued = sink->Queued();
  if (queued < kMostQueued) {
    if (queued == 0) {   // starting, or the device ran dry: get ahead of it again
      std::vector<int16_t> lead(kLead, 0);
      sink->Play(lead.data(), lead.size());
    }
    sink->Play(out.data(), out.size());
  }
  out.clear();
}

void Tick(void *) {
  Render(BoardNow());
  Hand();
  active = Tone(held) || gain > 0;
  if (active) ClockSchedule(Tick, nullptr, BoardNow() + kTick);
}

void Heard(void *, const Oc2Wave &law) {
  if (!sink) return;
  if (active) Render(law.since);
  held = law;
  if (!Tone(law)) return;
  lastOn = law;
  if (active) return;
  active = true;
  next = FirstAtOrAfter(law.since);
  gain = 0;
  ClockSchedule(Tick, nullptr, BoardNow() + kTick);
}

// A reset silences the board and empties the clock's queue.
void PowerUp() {
  active = false;
  held = lastOn = Oc2Wave{BoardNow(), false, 0, 0, 0, 1, 0};
  gain = 0;
  out.clear();
}

}  // namespace

void SpeakerAttach(AudioSink *s) {
  sink = s;
  origin = BoardNow();
  PowerUp();
  Oc2Watch(Heard, nullptr);
  BoardAtPowerUp(PowerUp);
}

void SpeakerDetach(void) {
  Oc2Unwatch(Heard, nullptr);
  sink = nullptr;
}
