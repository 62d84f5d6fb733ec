// The speaker on the manual clock: nothing at all while silent, a tone at
// its volume, faded in and out, and a tone above the audio band averaged
// away rather than folded back into it.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "OVBasic/Misc.h"
#include "Speaker.h"
#include "flow/FlowTest.h"
#include "platform/OnBoard.h"

using flowtest::Direct;

namespace {

struct Collect : AudioSink {
  std::vector<int16_t> heard;
  int calls = 0;
  void Play(const int16_t *s, size_t n) override {
    calls++;
    heard.insert(heard.end(), s, s + n);
  }
  size_t Queued() override { return 2400; }   // a device keeping pace: no lead to add
};

void PowerUp(void) {
  ClockAndInterrupts();
  initTimers();
  HarnessReset();
  ClearExternalIO();
}

// What the speaker made of the statement, played from its start to `ms` later.
std::vector<int16_t> Played(const char *stmt, int ms, int *calls = nullptr) {
  Collect sink;
  SpeakerAttach(&sink);
  OnBoard([&] {
    PowerUp();
    if (*stmt) {
      EXPECT_EQ(Direct(stmt), "");
    }
    AdvanceMs(ms);
  });
  SpeakerDetach();
  if (calls) *calls = sink.calls;
  return sink.heard;
}

double Rms(const std::vector<int16_t> &s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; i++) sum += (double)s[i] * s[i];
  return std::sqrt(sum / (double)(to - from));
}

double Peak(const std::vector<int16_t> &s, size_t from, size_t to) {
  double p = 0;
  for (size_t i = from; i < to; i++) p = std::max(p, std::fabs((double)s[i]));
  return p;
}

constexpr double kVolume = 0.2 * 32767;
constexpr size_t kMs = 48;   // samples

TEST(Speaker, SilenceCostsNothing) {
  int calls = -1;
  EXPECT_TRUE(Played("", 1000, &calls).empty());
  EXPECT_EQ(calls, 0);
}

TEST(Speaker, ATonePlaysFadedInAndOut) {
  std::vector<int16_t> s = Played("SOUND 1000, 200", 400);
  ASSERT_GT(s.size(), 204 * kMs);   // 199 to 200 ms of tone, by the tick's phase, and the fade
  EXPECT_NEAR(Rms(s, 20 * kMs, 190 * kMs), kVolume, kVolume * 0.02);
  EXPECT_LT(Peak(s, 0, kMs), kVolume * 0.25);                  // the first millisecond, fading in
  EXPECT_LT(Peak(s, 202 * kMs, 204 * kMs), kVolume * 0.7);     // 2 ms after the end, fading out
  EXPECT_EQ(Peak(s, 206 * kMs, s.size()), 0);
  EXPECT_LT(s.size(), 215 * kMs);                              // and then it stops handing samples over
}

TEST(Speaker, ToneAboveTheBandAveragesAway) {
  std::vector<int16_t> s = Played("SOUND 1000000, 200", 100);
  ASSERT_GT(s.size(), 90 * kMs);
  EXPECT_LT(Rms(s, 10 * kMs, 90 * kMs), kVolume * 0.05);
}

}  // namespace
