// The program-interrupt poll, SETTICK and IRETURN, and PAUSE on the board's
// manual clock: time moves only while the firmware waits.
#include "FlowTest.h"
#include "Chip.h"
#include "OVBasic/Misc.h"
#include "platform/OnBoard.h"

using flowtest::Direct;
using flowtest::RunProgram;

namespace {

// A program loaded, stopped inside it, with every source off.
void LoadAndStop(std::initializer_list<const char *> lines) {
  HarnessReset();
  ClearExternalIO();
  for (const char *l : lines) RunLine(l);
  CurrentLineNbr = 10;
  nextstmt = findline(10, 1);
}

int LineAt(char *p) { return ((unsigned char)p[1] << 8) | (unsigned char)p[2]; }

TEST(Poll, SourcesInTheirOrder) {
  LoadAndStop({"10 A = 1", "100 IRETURN", "200 IRETURN", "300 IRETURN", "400 IRETURN", "500 IRETURN",
               "600 IRETURN", "700 IRETURN"});
  char *resume = nextstmt;
  // Every source pending at once; each poll takes the first one left.
  I2C_IntLine = findline(100, 1);
  I2C_Slave_Receive_IntLine = findline(200, 1);
  I2C_Slave_Send_IntLine = findline(300, 1);
  I2C_Status = I2C_ST_MASTER_INT | I2C_ST_DONE | I2C_ST_SLAVE_RCV_INT | I2C_ST_SLAVE_SEND_INT;
  com1_interrupt = findline(400, 1);   // level 0: data "waiting" always
  com1_ilevel = 0;
  inttbl[7] = {1, findline(500, 1), 0};   // armed falling; the pin reads 0
  inttbl[3] = {0, findline(600, 1), 1};   // armed rising; stays 0, never fires
  IntPinMask = (1u << 7) | (1u << 3);     // as arming them does
  inttbl[0] = {0, findline(700, 1), 10};
  TickTimer = 11;

  struct Step {
    int line;
    std::function<void()> quiet;   // then this source is quietened
  };
  const Step steps[] = {
      {100, [] { EXPECT_EQ(I2C_Status & I2C_ST_DONE, 0u); }},
      {200, [] { EXPECT_EQ(I2C_Status & I2C_ST_SLAVE_RCV_INT, 0u); }},
      {300, [] { EXPECT_EQ(I2C_Status & I2C_ST_SLAVE_SEND_INT, 0u); }},
      {400, [] { com1_interrupt = nullptr; }},   // a level source fires until it is served
      {500, [] { EXPECT_EQ(inttbl[7].last, 0); }},
      {700, [] { EXPECT_EQ(TickTimer, 1u); }},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.line);
    ASSERT_EQ(check_interrupt(), 1);
    EXPECT_EQ(LineAt(nextstmt), s.line);
    EXPECT_EQ(InterruptReturn, resume);
    EXPECT_EQ(check_interrupt(), 0);   // routines never nest
    if (s.line == 400) {
      InterruptReturn = nullptr;
      EXPECT_EQ(check_interrupt(), 1);
      EXPECT_EQ(LineAt(nextstmt), 400);
    }
    s.quiet();
    nextstmt = resume;
    InterruptReturn = nullptr;
  }
  EXPECT_EQ(check_interrupt(), 0);
  EXPECT_EQ(I2C_Status, (unsigned)I2C_ST_MASTER_INT);   // only the flags it took are cleared
  ClearExternalIO();
}

TEST(Poll, QuietCasesAndTheTickRemainder) {
  LoadAndStop({"10 A = 1", "700 IRETURN"});
  inttbl[0] = {0, findline(700, 1), 10};
  struct Row {
    unsigned ticks, left;
    int fires;
  };
  const Row rows[] = {{10, 10, 0}, {11, 1, 1}, {20, 10, 1}, {35, 5, 1}, {0xFFFFFFFFu, 5, 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.ticks);
    TickTimer = r.ticks;
    InterruptReturn = nullptr;
    EXPECT_EQ(check_interrupt(), r.fires);
    EXPECT_EQ(TickTimer, r.left);
  }
  InterruptReturn = nullptr;
  inttbl[0].lohi = 0;   // a zero period fires at every boundary a millisecond on, and never stalls
  TickTimer = 3;
  EXPECT_EQ(check_interrupt(), 1);
  EXPECT_EQ(TickTimer, 0u);
  InterruptReturn = nullptr;
  EXPECT_EQ(check_interrupt(), 0);
  TickTimer = 50;
  CurrentLineNbr = 0;   // a line typed at the prompt is never interrupted
  EXPECT_EQ(check_interrupt(), 0);
  ClearExternalIO();
}

TEST(SetTick, Arguments) {
  HarnessReset();
  ClearExternalIO();
  RunLine("500 IRETURN");
  EXPECT_EQ(Direct("SETTICK 100"), "Error: Invalid syntax");
  EXPECT_EQ(Direct("SETTICK -1, 500"), "Error: Number out of bounds");
  EXPECT_EQ(Direct("SETTICK 100, -5"), "Error: Number out of bounds");
  EXPECT_EQ(Direct("SETTICK 100, 99"), "Error: Invalid line number");
  TickTimer = 77;
  EXPECT_EQ(Direct("SETTICK 250, 500"), "");
  EXPECT_EQ(inttbl[0].intp, findline(500, 1));
  EXPECT_EQ(inttbl[0].lohi, 250u);
  EXPECT_EQ(TickTimer, 0u);
  EXPECT_EQ(Direct("SETTICK 100, 0"), "");
  EXPECT_EQ(inttbl[0].intp, nullptr);
  EXPECT_EQ(inttbl[0].lohi, 250u);   // the period is not stored when switching off
  EXPECT_EQ(RunProgram({"10 IRETURN"}), "Error line 10: Return from interrupt when not in an interrupt");
}

// ---- on the board's clock ---------------------------------------------------------

double Ms(uint64_t counts) { return (double)counts / COUNTS_PER_MS; }

// The start-up's clock and interrupt set-up, then the tick.
void PowerUp(void) {
  ClockAndInterrupts();
  initTimers();
  HarnessReset();
  ClearExternalIO();
}

TEST(Pause, TakesItsTimeOfTheClock) {
  OnBoard([] {
    PowerUp();
    struct Row {
      const char *stmt;
      double ms;
    };
    for (Row r : {Row{"PAUSE 100", 100}, Row{"PAUSE 0", 0}, Row{"PAUSE 2.9", 2}}) {
      SCOPED_TRACE(r.stmt);
      uint64_t t0 = BoardNow();
      EXPECT_EQ(Direct(r.stmt), "");
      EXPECT_NEAR(Ms(BoardNow() - t0), r.ms, 1.0);
    }
  });
}

TEST(Pause, TickRoutinesRunDuringItAndItEndsOnSchedule) {
  OnBoard([] {
    PowerUp();
    const char *prog[] = {"10 DIM T(9): SETTICK 1000, 500", "20 S = TIMER: PAUSE 3500: E = TIMER", "30 END",
                          "500 N = N + 1: T(N) = TIMER - S: IRETURN"};
    for (const char *l : prog) RunLine(l);
    EXPECT_EQ(Direct("RUN"), "");
    EXPECT_EQ(Num("N"), 3);
    EXPECT_NEAR(Num("E - S"), 3500, 1);
    for (int i = 1; i <= 3; i++) EXPECT_NEAR(Num("T(" + std::to_string(i) + ")"), 1000.0 * i, 2);
  });
}

TEST(Pause, InsideARoutineWaitsFullyAndLetsNothingIn) {
  OnBoard([] {
    PowerUp();
    const char *prog[] = {"10 SETTICK 100, 500: S = TIMER", "20 PAUSE 120: E = TIMER - S", "30 END",
                          "500 N = N + 1: R = TIMER: PAUSE 50: D = TIMER - R: IRETURN"};
    for (const char *l : prog) RunLine(l);
    EXPECT_EQ(Direct("RUN"), "");
    EXPECT_NEAR(Num("D"), 50, 1);
    EXPECT_EQ(Num("N"), 1);
    EXPECT_NEAR(Num("E"), 151, 1);   // the 120 ms ran out inside the routine's own pause
  });
}

TEST(Pause, ThenElseBranchIsNotResumedButWaitsWhole) {
  OnBoard([] {
    PowerUp();
    const char *prog[] = {"10 SETTICK 5, 500", "20 S = TIMER: IF 1 THEN PAUSE 30 ELSE A = 1", "30 E = TIMER: END",
                          "500 N = N + 1: IF N = 1 THEN F = TIMER - S", "510 IRETURN"};
    for (const char *l : prog) RunLine(l);
    EXPECT_EQ(Direct("RUN"), "");
    EXPECT_NEAR(Num("E - S"), 30, 1);
    EXPECT_NEAR(Num("F"), 30, 1);   // the routine ran once the IF had ended
  });
}

TEST(Clock, TimerFollowsTheTick) {
  OnBoard([] {
    PowerUp();
    EXPECT_EQ(Direct("TIMER = 0"), "");
    AdvanceMs(1000);
    EXPECT_NEAR(Num("TIMER"), 1000, 1);
  });
}

}  // namespace
