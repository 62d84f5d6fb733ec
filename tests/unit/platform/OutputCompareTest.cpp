// Output Compare 2 in PWM mode on Timer 2, as the data sheet has it: high at
// each period's start, low when the count reaches OC2R, OC2RS latched at
// each match; and the law it publishes, checked count by count.
#include <gtest/gtest.h>
#include <vector>
#include "OnBoard.h"
#include "OutputCompare.h"
#include "Ports.h"

namespace {

struct At {
  uint64_t counts;   // board counts after Timer 2 was switched on
  int level;
};

// Timer 2 at 1:1 with PR2 = 99 (100 counts a period), OC2 in PWM mode, OC2R
// 0 as SOUND leaves it: returns the time the timer started.
uint64_t StartPwm(uint32_t rs, uint32_t t2con = 0x8000, uint32_t pr = 99) {
  BusAtSystemClock();
  OC2RS = rs;
  OC2R = 0;
  OC2CON = 0x8006;
  T2CON = t2con & ~TCON_ON;
  TMR2 = 0;
  PR2 = pr;
  T2CONSET = TCON_ON;
  return BoardNow();
}

void ExpectLevels(uint64_t t0, const std::vector<At> &levels, const char *what) {
  for (const At &a : levels)
    EXPECT_EQ(Oc2WaveLevel(Oc2Output(), t0 + a.counts), a.level) << what << " at +" << a.counts;
}

TEST(OutputCompare, PwmPeriodsFromTheRegisters) {
  struct Case {
    const char *what;
    uint32_t rs, t2con, pr;
    std::vector<At> levels;
  };
  const Case cases[] = {
      {"OC2R 0: the first period is low; then high for OC2RS counts", 25, 0x8000, 99,
       {{0, 0}, {50, 0}, {99, 0}, {100, 1}, {124, 1}, {125, 0}, {199, 0}, {200, 1}, {100100, 1}, {100125, 0}}},
      {"OC2RS beyond PR: high all the period", 200, 0x8000, 99, {{99, 0}, {100, 1}, {199, 1}, {200, 1}, {5000, 1}}},
      {"OC2RS 0: never high", 0, 0x8000, 99, {{100, 0}, {150, 0}, {200, 0}}},
      {"OC2RS = PR: low for the last count", 99, 0x8000, 99, {{100, 1}, {198, 1}, {199, 0}, {200, 1}}},
      {"1:64, PR2 9: 640 counts a period", 5, 0x8060, 9, {{639, 0}, {640, 1}, {959, 1}, {960, 0}, {1280, 1}}},
  };
  for (const Case &c : cases)
    OnBoard([&] {
      uint64_t t0 = StartPwm(c.rs, c.t2con, c.pr);
      ExpectLevels(t0, c.levels, c.what);
    });
}

TEST(OutputCompare, DutyTakesEffectAtTheNextPeriod) {
  OnBoard([] {
    uint64_t t0 = StartPwm(25);
    BoardAdvance(110);   // high in the second period
    EXPECT_EQ((uint32_t)OC2R, 25u);   // latched at the match
    OC2RS = 75;
    ExpectLevels(t0, {{124, 1}, {125, 0}, {200, 1}, {274, 1}, {275, 0}}, "OC2RS written mid-period");
    BoardAdvance(40);    // low, before the third period
    OC2R = 50;           // the current period's compare: already passed
    ExpectLevels(t0, {{199, 0}, {200, 1}, {274, 1}, {275, 0}}, "OC2R written after the fall");
    BoardAdvance(60);    // +210: high in the third period
    OC2R = 40;
    ExpectLevels(t0, {{239, 1}, {240, 0}, {300, 1}, {375, 0}}, "OC2R written before the fall");
  });
}

TEST(OutputCompare, StoppedTimerHoldsAndOffIsSilent) {
  OnBoard([] {
    TRISDCLR = 1u << 1;   // RD1 an output, latch low
    uint64_t t0 = StartPwm(25);
    BoardAdvance(110);
    EXPECT_EQ(PinLevel(PORT_D, 1), 0);   // not brought up to date edge by edge
    T2CONCLR = TCON_ON;
    EXPECT_EQ(PinLevel(PORT_D, 1), 1);   // ... but at every change of the law
    ExpectLevels(t0, {{110, 1}, {5000, 1}}, "timer stopped while high");
    EXPECT_TRUE(Oc2Output().on);
    OC2CONCLR = OCCON_ON;
    EXPECT_FALSE(Oc2Output().on);
    ExpectLevels(t0, {{110, 0}, {5000, 0}}, "switched off");
    EXPECT_EQ(PinLevel(PORT_D, 1), 0);   // the port has its pin back
  });
}

// The time spent high over any interval is what the levels add up to, and
// the next edge is where the level next differs.
TEST(OutputCompare, HighTimeAndEdgesAgreeWithTheLevels) {
  OnBoard([] {
    uint64_t t0 = StartPwm(37, 0x8000, 59);
    BoardAdvance(75);
    OC2R = 45;   // a fall inside the law's first, partial period
    const Oc2Wave &w = Oc2Output();
    uint64_t since = w.since;
    for (uint64_t a = since; a < since + 300; a += 7)
      for (uint64_t b = a; b < a + 250; b += 13) {
        uint64_t sum = 0;
        for (uint64_t t = a; t < b; t++) sum += Oc2WaveLevel(w, t);
        ASSERT_EQ(Oc2WaveHighTime(w, a, b), sum) << "[" << a - t0 << ", " << b - t0 << ")";
      }
    for (uint64_t a = since; a < since + 300; a++) {
      uint64_t edge = a + 1;
      while (Oc2WaveLevel(w, edge) == Oc2WaveLevel(w, a)) edge++;
      ASSERT_EQ(Oc2WaveNextEdge(w, a), edge) << "after +" << a - t0;
    }
    OC2RS = 0;   // from the next period on, low for good
    for (uint64_t a = Oc2Output().periodStart; a < Oc2Output().periodStart + 100; a++)
      ASSERT_EQ(Oc2WaveNextEdge(Oc2Output(), a), CLOCK_NEVER);
  });
}

struct Heard {
  int laws = 0;
  uint64_t lastSince = 0;
};

void Hear(void *ctx, const Oc2Wave &w) {
  auto *h = static_cast<Heard *>(ctx);
  h->laws++;
  h->lastSince = w.since;
}

TEST(OutputCompare, ListenersHearChangesNotPeriods) {
  Heard heard;
  Oc2Watch(Hear, &heard);
  OnBoard([&] {
    StartPwm(25);
    heard.laws = 0;
    AdvanceMs(2);   // 1600 periods
    EXPECT_EQ(heard.laws, 0);
    OC2RS = 50;
    EXPECT_EQ(heard.laws, 1);
    EXPECT_EQ(heard.lastSince, BoardNow());
  });
  Oc2Unwatch(Hear, &heard);
}

}  // namespace
