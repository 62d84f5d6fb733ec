// The simulated chip: register forms, timers on the virtual clock, the
// interrupt controller's order, the byte bus, resets and switch-off.
#include <gtest/gtest.h>
#include "Chip.h"
#include "Interrupts.h"
#include "OnBoard.h"
#include "Hal.h"
#include "Ondravel.h"
#include "RegisterBus.h"
#include "Timer.h"
#include "UsbCdc.h"

TEST(Registers, ClearSetAndInvertFormsActOnTheRegister) {
  OnBoard([] {
    LATD = 0x0F0F;
    LATDSET = 0x00F0;
    EXPECT_EQ((uint32_t)LATD, 0x0FFFu);
    LATDCLR = 0x000F;
    EXPECT_EQ((uint32_t)LATD, 0x0FF0u);
    LATDINV = 0x0101;
    EXPECT_EQ((uint32_t)LATD, 0x0EF1u);
    EXPECT_EQ((uint32_t)LATDSET, 0u);   // the forms themselves read as nothing
  });
}

TEST(Registers, ResetValuesAndTheByteBus) {
  OnBoard([] {
    EXPECT_EQ((uint32_t)PR1, 0xFFFFu);
    EXPECT_EQ((uint32_t)TRISE, 0xFFu);
    EXPECT_EQ((uint32_t)RCON & (RCON_POR | RCON_SWR), RCON_POR);
    uint8_t b = 0;
    // PR4 reads through the bus a byte at a time, little-endian.
    PR4 = 0x9C3F;
    ASSERT_TRUE(BusRead8(0xBF800C20u, &b));
    EXPECT_EQ(b, 0x3F);
    ASSERT_TRUE(BusRead8(0xBF800C21u, &b));
    EXPECT_EQ(b, 0x9C);
    ASSERT_TRUE(BusWrite8(0xBF800C20u, 0x01));
    EXPECT_EQ((uint32_t)PR4, 0x9C01u);
    // The same data RAM byte at KSEG0 and KSEG1; nothing below or beyond.
    ASSERT_TRUE(BusWrite8(0xA0001234u, 0x5A));
    ASSERT_TRUE(BusRead8(0x80001234u, &b));
    EXPECT_EQ(b, 0x5A);
    EXPECT_FALSE(BusRead8(0x00001234u, &b));
    EXPECT_FALSE(BusRead8(0xA0020000u, &b));
    EXPECT_FALSE(BusWrite8(0xBF900000u, 1));
  });
}

TEST(Registers, OscillatorDividerNeedsTheUnlockSequence) {
  OnBoard([] {
    OSCCONCLR = OSCCON_PBDIV_MASK;   // locked: ignored
    EXPECT_EQ((uint32_t)OSCCON & OSCCON_PBDIV_MASK, 1u << OSCCON_PBDIV_POS);
    SYSKEY = SYSKEY_UNLOCK1;
    SYSKEY = SYSKEY_UNLOCK2;
    OSCCONCLR = OSCCON_PBDIV_MASK;
    SYSKEY = 0;
    EXPECT_EQ((uint32_t)OSCCON & OSCCON_PBDIV_MASK, 0u);
  });
}

TEST(Timers, CountFollowsPrescalerAndPeriod) {
  OnBoard([] {
    BusAtSystemClock();
    PR4 = 39999;
    T4CON = 0x8010;   // 1:2
    AdvanceUs(250);
    EXPECT_EQ((uint32_t)TMR4, 10000u);
    EXPECT_FALSE(IFS0 & (1u << IRQ_T4));
    AdvanceUs(750);
    EXPECT_TRUE(IFS0 & (1u << IRQ_T4));   // one period: 40000 x 25 ns
    EXPECT_EQ((uint32_t)TMR4, 0u);
    T4CON = 0;
    AdvanceMs(5);
    EXPECT_EQ((uint32_t)TMR4, 0u);         // stopped: holds its count
  });
}

TEST(Timers, BusDividerSlowsThem) {
  OnBoard([] {
    PR2 = 999;
    T2CON = 0x8000;   // 1:1, but the bus still at its reset divider of 2
    AdvanceUs(20);
    EXPECT_EQ((uint32_t)TMR2, 800u);
  });
}

// A PR written while the timer runs: ahead of the count it ends this period,
// behind it the count runs on through 0xFFFF and wraps first.
TEST(Timers, PeriodWrittenWhileRunning) {
  const struct {
    uint32_t pr;
    uint64_t quietUs, thenUs;
    uint32_t countWhenQuiet, countAfter;
  } cases[] = {
      {599, 2, 1, 560, 40},        // match at 600 counts, 40 more since
      {299, 100, 720, 8400, 164},  // match at 65536 + 300, 164 more since
  };
  for (const auto &c : cases) {
    OnBoard([&] {
      BusAtSystemClock();
      PR2 = 999;
      T2CON = 0x8000;   // 1:1, one count per 12.5 ns
      AdvanceUs(5);
      PR2 = c.pr;
      AdvanceUs(c.quietUs);
      EXPECT_FALSE(IFS0 & (1u << IRQ_T2)) << "PR " << c.pr;
      EXPECT_EQ((uint32_t)TMR2, c.countWhenQuiet) << "PR " << c.pr;
      AdvanceUs(c.thenUs);
      EXPECT_TRUE(IFS0 & (1u << IRQ_T2)) << "PR " << c.pr;
      EXPECT_EQ((uint32_t)TMR2, c.countAfter) << "PR " << c.pr;
      T2CON = 0;
    });
  }
}

TEST(Interrupts, AFlagWaitsForItsEnable) {
  OnBoard([] {
    ClockAndInterrupts();
    mSecTimer = 0;
    PR4 = 39999;
    IPC4SET = 1u << IPC_PRIORITY_POS(VEC_T4);
    T4CON = 0x8010;
    AdvanceMs(1);
    EXPECT_EQ(mSecTimer, 0u);   // flags set, but nothing enabled
    IEC0SET = (1u << IRQ_T4);
    BoardService();
    EXPECT_EQ(mSecTimer, 1u);   // a flag left standing runs once enabled
    EXPECT_FALSE(IFS0 & (1u << IRQ_T4));
    T4CON = 0;
  });
}

TEST(Interrupts, UsbTickRunsEvery20usAfterAFirst80usPeriod) {
  TestUsbPort port;
  BoardOptions o;
  o.usb = &port;
  OnBoard(
      [] {
        ClockAndInterrupts();
        PR1 = 799;
        T1CON = 0x8010;
        IPC1SET = 4u << IPC_PRIORITY_POS(VEC_T1);
        IEC0SET = 1u << IRQ_T1;
        AdvanceUs(79);
        EXPECT_EQ((uint32_t)PR1, 799u);
        AdvanceUs(1);
        EXPECT_EQ((uint32_t)PR1, 199u);   // T1Interrupt ran at 80 us
        AdvanceUs(10);
        EXPECT_EQ((uint32_t)TMR1, 100u);
        AdvanceUs(10);
        EXPECT_EQ((uint32_t)TMR1, 0u);     // matched again at 100 us
        T1CON = 0;
      },
      o);
}

TEST(Interrupts, LateTurnCatchesUpEveryTick) {
  OnBoard([] {
    ClockAndInterrupts();
    initTimers();
    AdvanceMs(2500);   // one long blocked stretch
    EXPECT_EQ(mSecTimer, 2500u);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(SecondsTimer, 500u);
    T4CON = 0;
  });
}

TEST(Board, SwitchOffStopsTheFirmwareAtItsNextTurn) {
  bool after = false;
  OnBoard([&] {
    BoardSwitchOff();
    BoardService();
    after = true;
  });
  EXPECT_FALSE(after);
}

static int g_runs;
static uint32_t g_rcon_seen[2];

TEST(Board, BusErrorTrapsAndResetsWithTheCauseKept) {
  g_runs = 0;
  BoardOptions o;
  o.clock = ClockMode::Manual;
  BoardRun(o, [] {
    g_rcon_seen[g_runs] = RCON;
    if (g_runs++ == 0) {
      uint8_t v;
      if (!BusRead8(0x12345678u, &v)) RaiseBusError(0x12345678u, false);
    }
    BoardSwitchOff();
    BoardService();
  });
  EXPECT_EQ(g_runs, 2);
  EXPECT_FALSE(g_rcon_seen[0] & RCON_SWR);
  EXPECT_TRUE(g_rcon_seen[1] & RCON_SWR);
  EXPECT_EQ(_excep_code, (unsigned)EXCCODE_DBE);
  EXPECT_EQ(_excep_addr & 0xFF000000u, 0x9D000000u);
}

TEST(Board, TheResetPinStartsTheFirmwareAgain) {
  g_runs = 0;
  BoardOptions o;
  o.clock = ClockMode::Manual;
  BoardRun(o, [] {
    g_rcon_seen[g_runs] = RCON;
    if (g_runs++ == 0) {
      BoardPressReset();   // from the window's thread, say
      BoardIdle();         // noticed at the next turn
      return;
    }
    BoardSwitchOff();
    BoardService();
  });
  EXPECT_EQ(g_runs, 2);
  EXPECT_EQ(g_rcon_seen[0] & (RCON_EXTR | RCON_SWR), 0u);
  EXPECT_EQ(g_rcon_seen[1] & (RCON_EXTR | RCON_SWR), RCON_EXTR);
}

TEST(Registers, CoreTimerCountsAtHalfTheSystemClock) {
  OnBoard([] {
    CP0Write(CP0_COUNT, 1000);
    AdvanceUs(10);
    EXPECT_EQ(CP0Read(CP0_COUNT), 1400u);
  });
}

TEST(Board, NothingRunsAfterSwitchOff) {
  TestUsbPort port;
  BoardOptions o;
  o.usb = &port;
  OnBoard(
      [] {
        initTimers();
        BoardSwitchOff();
      },
      o);
  // Outside a run (as in the interpreter's own tests) a turn is harmless.
  unsigned before = mSecTimer;
  BoardDue = true;
  BoardService();
  BoardAdvance(5 * COUNTS_PER_MS);
  BoardKeyWait();
  EXPECT_EQ(mSecTimer, before);
  EXPECT_EQ(BoardCurrentOptions().usb, nullptr);
}

// The USB stack's 20 us tick only matters while there is traffic: an idle
// sleep wakes for it then, and otherwise for the next other event.
TEST(Board, IdleSleepWakesForTheUsbTickOnlyWhileTheUsbIsBusy) {
  TestUsbPort port;
  BoardOptions o;
  o.usb = &port;
  OnBoard(
      [] {
        BusAtSystemClock();
        AdvanceUs(500);                // long past any earlier traffic
        uint64_t t = BoardNow();
        PR4 = 39999;
        T4CON = 0x8010;                // 1 ms
        PR1 = 1599;
        T1CON = 0x8000;                // 20 us
        EXPECT_EQ(ClockNextDue(), t + 20 * COUNTS_PER_US);
        EXPECT_EQ(ClockNextWake(), t + COUNTS_PER_MS);   // the stack is not even started
        // A wait with nothing shown that the ticks drive wakes for other events only.
        static int fired;
        ClockSchedule([](void *) { fired++; }, nullptr, t + 5 * COUNTS_PER_MS);
        EXPECT_EQ(TimerNextWakeButMatches(), t + 5 * COUNTS_PER_MS);
        USBDeviceInit();               // enumerating: busy
        EXPECT_EQ(ClockNextWake(), t + 20 * COUNTS_PER_US);
        EXPECT_EQ(TimerNextWakeButMatches(), t + 20 * COUNTS_PER_US);   // a busy model's ticks still wake
        T1CON = 0;
        T4CON = 0;
      },
      o);
}

static void ASecondOwner() {
  static const Peripheral rogue{"a rogue model", nullptr, nullptr};
  PeripheralsReset();
  SfrAttach(rogue, T1CON.addr, nullptr, nullptr);
}

TEST(RegistersDeathTest, ASecondOwnerStopsWithBothNames) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ASecondOwner(), "T1CON has two owners: timers and a rogue model");
}
