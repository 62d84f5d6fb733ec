// SOUND on the board's manual clock: the registers it programs, its
// messages, the tick that ends the tone, an update that keeps the waveform
// running, and RUN and NEW silencing it.
#include <gtest/gtest.h>
#include "Chip.h"
#include "OVBasic/Misc.h"
#include "OutputCompare.h"
#include "flow/FlowTest.h"
#include "platform/OnBoard.h"

using flowtest::Direct;

namespace {

void PowerUp(void) {
  ClockAndInterrupts();
  initTimers();
  HarnessReset();
  ClearExternalIO();
}

bool Playing() { return Oc2Output().on && (T2CON & TCON_ON); }

TEST(Sound, ProgramsTimer2AndOC2) {
  struct Case {
    const char *stmt;
    uint32_t t2con, pr2, oc2rs;
  };
  // 80 000 000 / f counts of 12.5 ns, by 64 below 1250 Hz so that PR2 (16
  // bits) can hold it: 1 kHz is 1250 x 64 = 80 000 counts, 625 x 64 = 40 000 high.
  const Case cases[] = {
      {"SOUND 1000, 500", 0x8060, 1250, 625},   {"SOUND 440, 1000, 25", 0x8060, 2840, 710},
      {"SOUND 2000, 100", 0x8000, 40000, 20000}, {"SOUND 1250, 10", 0x8000, 64000, 32000},
      {"SOUND 1249, 10", 0x8060, 1000, 500},     {"SOUND 20, 10, 100", 0x8060, 62500, 62500},
      {"SOUND 1000000, 10", 0x8000, 80, 40},     {"SOUND 3000, 10, 12.34", 0x8000, 26666, 3279},
      {"SOUND 3000, 10, 0", 0x8000, 26666, 0},
  };
  for (const Case &c : cases)
    OnBoard([&] {
      SCOPED_TRACE(c.stmt);
      PowerUp();
      ASSERT_EQ(Direct(c.stmt), "");
      EXPECT_EQ((uint32_t)T2CON, c.t2con);
      EXPECT_EQ((uint32_t)PR2, c.pr2);
      EXPECT_EQ((uint32_t)OC2RS, c.oc2rs);
      EXPECT_EQ((uint32_t)OC2R, 0u);
      EXPECT_EQ((uint32_t)OC2CON, 0x8006u);
      EXPECT_TRUE(Oc2Output().on);
    });
}

TEST(Sound, Messages) {
  struct Case {
    const char *stmt, *error;
  };
  const Case cases[] = {
      {"SOUND 19, 100", "Error: Number out of bounds"},
      {"SOUND 1000001, 100", "Error: Number out of bounds"},
      {"SOUND 1000, 100, 101", "Error: Number out of bounds"},
      {"SOUND 1000, 100, -0.1", "Error: Number out of bounds"},
      {"SOUND 1000, -1", "Error: Number out of bounds"},
      {"SOUND 1000", "Error: Invalid syntax"},
      {"SOUND", "Error: Invalid syntax"},
      {"SOUND 1000, 100, 50, 1", "Error: Invalid syntax"},
      {"SOUND 19, 0", ""},   // a duration of 0 only stops the sound
      {"SOUND 0, -5", ""},
  };
  for (const Case &c : cases)
    OnBoard([&] {
      PowerUp();
      EXPECT_EQ(Direct(c.stmt), c.error) << c.stmt;
      EXPECT_FALSE(Playing()) << c.stmt;
    });
}

TEST(Sound, PlaysForItsDurationAndStopsAtOnceOnZero) {
  OnBoard([] {
    PowerUp();
    ASSERT_EQ(Direct("SOUND 1000, 500"), "");
    uint64_t t0 = BoardNow();
    AdvanceMs(499);
    EXPECT_TRUE(Playing());
    AdvanceMs(1);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(SoundPlay, 0);
    EXPECT_EQ((uint32_t)T2CON, 0u);
    EXPECT_NEAR((double)(Oc2Output().since - t0) / COUNTS_PER_MS, 500, 1);

    ASSERT_EQ(Direct("SOUND 1000, 500"), "");
    AdvanceMs(3);
    ASSERT_EQ(Direct("SOUND 1000, 0"), "");
    EXPECT_FALSE(Playing());
    EXPECT_EQ(SoundPlay, 0);
    EXPECT_EQ(Oc2Output().since, BoardNow());
  });
}

TEST(Sound, SameFrequencyKeepsTheWaveformAnotherRestartsIt) {
  OnBoard([] {
    PowerUp();
    ASSERT_EQ(Direct("SOUND 1000, 5000"), "");
    AdvanceUs(10300);   // 10.3 periods of 80 064 counts
    Oc2Wave before = Oc2Output();
    uint32_t count = TMR2;
    ASSERT_EQ(Direct("SOUND 1000, 100, 25"), "");
    EXPECT_EQ(SoundPlay, 100);
    EXPECT_EQ((uint32_t)TMR2, count);           // the timer was not touched
    EXPECT_EQ((uint32_t)OC2RS, 312u);
    const Oc2Wave &after = Oc2Output();
    EXPECT_EQ(after.period, before.period);     // the same periods, in step ...
    EXPECT_EQ((after.periodStart - before.periodStart) % before.period, 0u);
    EXPECT_EQ(Oc2WaveLevel(after, BoardNow()), Oc2WaveLevel(before, BoardNow()));   // this one unchanged
    EXPECT_EQ(after.high, 312u * 64);           // ... the next ones a quarter high

    AdvanceUs(100);
    ASSERT_EQ(Direct("SOUND 2000, 100"), "");
    EXPECT_EQ((uint32_t)TMR2, 0u);
    EXPECT_EQ((uint32_t)PR2, 40000u);
    uint64_t t0 = BoardNow();
    EXPECT_EQ(Oc2WaveLevel(Oc2Output(), t0), 0);   // restarted: the first period is low
    EXPECT_EQ(Oc2Output().periodStart, t0 + 40001);
    EXPECT_EQ(Oc2WaveLevel(Oc2Output(), t0 + 40001), 1);
  });
}

TEST(Sound, ASoundThatEndedRestartsAtTheSameFrequency) {
  OnBoard([] {
    PowerUp();
    ASSERT_EQ(Direct("SOUND 2000, 2"), "");
    AdvanceMs(3);
    ASSERT_FALSE(Playing());
    ASSERT_EQ(Direct("SOUND 2000, 50"), "");
    EXPECT_TRUE(Playing());
    EXPECT_EQ(SoundPlay, 50);
  });
}

TEST(Sound, RunAndNewStopIt) {
  for (const char *stmt : {"NEW", "RUN"})
    OnBoard([&] {
      PowerUp();
      ASSERT_EQ(Direct("SOUND 440, 10000"), "");
      Direct(stmt);
      EXPECT_FALSE(Playing()) << stmt;
      EXPECT_EQ(SoundPlay, 0) << stmt;
    });
}

}  // namespace
