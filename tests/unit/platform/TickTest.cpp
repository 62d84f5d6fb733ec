// The 1 ms tick on the manual clock: the counters and the calendar's
// carries, including the leap-year rule (every fourth year).
#include <gtest/gtest.h>
#include "Chip.h"
#include "OnBoard.h"
#include "Ondravel.h"
#include "OVBasic/Misc.h"

namespace {

// Each test boots a simulated board on the manual clock, starts Timer 4's tick here, presets the
// firmware's globals and then advances time by exact amounts to see what the handler did.
// Interrupts are enabled before the timers start, and no simulated time passes until a test
// advances it, so the first tick lands exactly 1 ms after this call. Presets come after this call,
// so that only ticks can have changed them.
void StartTick() {
  ClockAndInterrupts();
  initTimers();
}

// Fields run day first, so {28, 2, 2011, 23, 59, 59} is the last second of 28 February 2011.
struct Moment {
  int day, month, year, hour, minute, second;
};

}  // namespace

TEST(Tick, CountersRunOncePerMillisecond) {
  OnBoard([] {
    StartTick();
    // With the bus at the system clock and a 1:2 prescale, a count takes 25 ns, so 39999 + 1
    // counts make 1 ms.
    EXPECT_EQ((uint32_t)PR4, 39999u);
    EXPECT_EQ((uint32_t)T4CON, 0x8010u);
    EXPECT_EQ((IPC4 >> IPC_PRIORITY_POS(VEC_T4)) & 7u, 1u);
    PauseTimer = 0;
    AdvanceUs(999);
    EXPECT_EQ(mSecTimer, 0u);
    AdvanceUs(1);
    EXPECT_EQ(mSecTimer, 1u);
    AdvanceMs(99);
    EXPECT_EQ(mSecTimer, 100u);
    EXPECT_EQ(PauseTimer, 100u);
    EXPECT_EQ(TickTimer, 100u);
    EXPECT_EQ(IntPauseTimer, 100u);
    EXPECT_EQ(SecondsTimer, 100u);
  });
}

TEST(Tick, ActivityLedLightsForItsCountThenGoesOut) {
  OnBoard([] {
    StartTick();
    TRISECLR = 1u << 1;
    // A count of 3 lights the LED at the first tick and runs out at the third, which puts it out.
    SDActivityLED = 3;
    AdvanceMs(1);
    EXPECT_TRUE(LATE & (1u << 1));
    AdvanceMs(2);
    EXPECT_FALSE(LATE & (1u << 1));
    EXPECT_EQ(SDActivityLED, 0);
  });
}

TEST(Tick, CardDetectMarksTheCardRemoved) {
  BoardOptions o;
  o.card_present = false;
  OnBoard(
      [] {
        StartTick();
        SDCardRemoved = 0;
        AdvanceMs(1);
        EXPECT_EQ(SDCardRemoved, 1);
      },
      o);
  // With the default options a card is in the socket, so five ticks must leave the flag clear.
  OnBoard([] {
    StartTick();
    SDCardRemoved = 0;
    AdvanceMs(5);
    EXPECT_EQ(SDCardRemoved, 0);
  });
}

TEST(Tick, CalendarRollsOver) {
  const struct {
    Moment from, to;
  } cases[] = {
      {{28, 2, 2011, 23, 59, 59}, {1, 3, 2011, 0, 0, 0}},
      {{28, 2, 2012, 23, 59, 59}, {29, 2, 2012, 0, 0, 0}},
      {{29, 2, 2012, 23, 59, 59}, {1, 3, 2012, 0, 0, 0}},
      {{31, 12, 2011, 23, 59, 59}, {1, 1, 2012, 0, 0, 0}},
      {{30, 4, 2011, 23, 59, 59}, {1, 5, 2011, 0, 0, 0}},
      {{1, 1, 2000, 10, 59, 59}, {1, 1, 2000, 11, 0, 0}},
      // set out of range by TIME$ (hour 24, minute 60): rolls at the next carry
      {{1, 1, 2000, 24, 60, 59}, {2, 1, 2000, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    OnBoard([&] {
      StartTick();
      day = c.from.day;
      month = c.from.month;
      year = c.from.year;
      hour = c.from.hour;
      minute = c.from.minute;
      second = c.from.second;
      // A second is 1000 ticks, so after 999 nothing may have moved; the next tick sets off the
      // whole chain of carries.
      AdvanceMs(999);
      EXPECT_EQ(second, c.from.second);
      AdvanceMs(1);
      Moment got{day, month, year, hour, minute, second};
      EXPECT_EQ(got.day, c.to.day) << c.from.day << "-" << c.from.month << "-" << c.from.year;
      EXPECT_EQ(got.month, c.to.month) << c.from.day << "-" << c.from.month;
      EXPECT_EQ(got.year, c.to.year);
      EXPECT_EQ(got.hour, c.to.hour);
      EXPECT_EQ(got.minute, c.to.minute);
      EXPECT_EQ(got.second, c.to.second);
    });
  }
}

// Pins 11 to 14 as period inputs count milliseconds; as frequency inputs
// their count becomes the value once a second. Other pins are left alone.
TEST(Tick, MeasurementChannelsKeepTheirBooks) {
  OnBoard([] {
    StartTick();
    const int kFreqIn = 3, kPerIn = 4;
    ExtCurrentConfig[11] = kPerIn;
    ExtCurrentConfig[13] = kFreqIn;
    INT1Count = 0;
    INT2Count = 5;
    INT3Count = 0;
    INT4Count = 9;
    AdvanceMs(999);
    // Set just before the 1000th tick, which must move 42 into INT3Value and zero the count.
    INT3Count = 42;   // rising edges seen during the second
    AdvanceMs(1);
    EXPECT_EQ(INT1Count, 1000);
    EXPECT_EQ(INT3Value, 42);
    EXPECT_EQ(INT3Count, 0);
    // Pins 12 and 14 were not configured here, so their counts keep the preset 5 and 9.
    EXPECT_EQ(INT2Count, 5);
    EXPECT_EQ(INT4Count, 9);
    EXPECT_EQ(INT4Value, 0);
    ExtCurrentConfig[11] = 0;
    ExtCurrentConfig[13] = 0;
  });
}

TEST(Tick, SoundStopsWhenItsTimeIsUp) {
  OnBoard([] {
    StartTick();
    OC2CON = OCCON_ON;
    T2CON = 0x8000;
    SoundPlay = 2;
    AdvanceMs(1);
    EXPECT_TRUE(OC2CON & OCCON_ON);
    AdvanceMs(1);
    EXPECT_EQ(SoundPlay, 0);
    EXPECT_FALSE(OC2CON & OCCON_ON);
    // The whole register must be cleared, not just the timer's on bit.
    EXPECT_EQ((uint32_t)T2CON, 0u);
  });
}

TEST(Tick, I2CTimeoutRaisesTheMasterInterrupt) {
  OnBoard([] {
    StartTick();
    I2C_Status = 0;
    I2C_Timer = 2;
    AdvanceMs(1);
    EXPECT_FALSE(IFS0 & (1u << IRQ_I2C1M));
    AdvanceMs(1);
    EXPECT_TRUE(I2C_Status & 0x20u);
    // This test never enables the interrupt, so the raised flag is expected to stay pending where
    // it can be read.
    EXPECT_TRUE(IFS0 & (1u << IRQ_I2C1M));
    I2C_Status = 0;
  });
}
