// Frequency, period and counting on pins 11 to 14 against a square wave on
// the manual clock, and a pin's program interrupt at the statement after
// its edge.
#include <gtest/gtest.h>
#include "PinSignals.h"
#include "PinsOnBoard.h"
#include "Wires.h"

namespace {

PinValue Square(double hz) {
  PinValue v;
  v.kind = PinValue::Square;
  v.hz = hz;
  return v;
}

void ToSecondBoundary() {
  while (SecondsTimer != 0) AdvanceMs(1);
}

TEST(Measure, FrequencyFromTheSecondWholeSecond) {
  OnBoard([] {
    PinsPowerUp();
    PinSignalSet(11, Square(1000));
    AdvanceMs(3);
    ASSERT_EQ(Do("SETPIN 11, 3"), "");
    EXPECT_EQ(Num("PIN(11)"), 0);
    AdvanceMs(1);
    ToSecondBoundary();   // the first: a part of a second counted
    EXPECT_LT(Num("PIN(11)"), 1000);
    for (int s = 0; s < 3; s++) {
      AdvanceMs(1000);
      EXPECT_NEAR(Num("PIN(11)"), 1000, 1);
    }
    // another pin, another rate, at once
    PinSignalSet(14, Square(250.5));
    Do("SETPIN 14, 3");
    AdvanceMs(2000);
    EXPECT_NEAR(Num("PIN(14)"), 250, 1);
  });
}

TEST(Measure, PeriodInWholeMilliseconds) {
  OnBoard([] {
    PinsPowerUp();
    for (auto [hz, ms] : {std::pair{1000.0, 1}, {100.0, 10}, {4.0, 250}}) {
      SCOPED_TRACE(hz);
      PinSignalSet(12, Square(hz));
      Do("SETPIN 12, 4");
      AdvanceMs(3 * (uint64_t)ms + 2);
      EXPECT_NEAR(Num("PIN(12)"), ms, 1);
    }
  });
}

TEST(Measure, CountingFromTheSetpin) {
  OnBoard([] {
    PinsPowerUp();
    PinSignalSet(13, Square(1000));   // rises now, then every millisecond
    AdvanceUs(500);
    Do("SETPIN 13, 5");
    AdvanceUs(10000);
    EXPECT_EQ(Num("PIN(13)"), 10);
    AdvanceMs(990);
    EXPECT_EQ(Num("PIN(13)"), 1000);
    Do("SETPIN 13, 5");   // again: from zero
    EXPECT_EQ(Num("PIN(13)"), 0);
    Do("SETPIN 13, 2");   // and no more edges counted
    AdvanceMs(5);
    EXPECT_EQ(INT3Count, 0);
  });
}

// Pin 8 wired to pin 3: the routine runs before the statement after the one
// that raised pin 8, and once per rise.
TEST(PinInterrupt, RunsAtTheNextStatementOncePerEdge) {
  WiresAttach({{8, 3}});
  OnBoard([] {
    PinsPowerUp();
    const char *prog[] = {
        "10 SETPIN 8, 8: SETPIN 3, 6, 100: SETPIN 4, 7, 200",
        "20 PIN(8) = 1: A = 1",
        "30 PIN(8) = 1: PIN(8) = 0: B = 1: PIN(8) = 1: C = 1",
        "40 END",
        "100 N = N + 1: IF N = 1 THEN SEEN = A ELSE SEENC = C",
        "110 IRETURN",
        "200 F = 1: IRETURN",
    };
    for (const char *l : prog) RunLine(l);
    EXPECT_EQ(Do("RUN"), "");
    EXPECT_EQ(Num("N"), 2);
    EXPECT_EQ(Num("SEEN"), 0);    // before A = 1
    EXPECT_EQ(Num("SEENC"), 0);   // before C = 1, and not for the high that stayed
    EXPECT_EQ(Num("F"), 0);       // pin 4 never fell
  });
}

}  // namespace
