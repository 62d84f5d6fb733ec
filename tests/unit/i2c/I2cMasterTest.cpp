// The I2C master as programs use it, with devices on the bus and the
// board's clock moved only by the firmware's waits.
#include <gtest/gtest.h>
#include "I2cBoard.h"
#include "I2cStretch.h"
#include "flow/FlowTest.h"

namespace {

// A null `error` means the line must run without a message; otherwise it is the text that follows
// the "Error: " in what RunLine returns.
struct Case {
  const char *line, *error;
};

// Runs the cases in order on one board, so what an accepted line leaves behind (the master
// enabled, an array made, a program line stored) is there for the cases after it. The check is an
// EXPECT, so one wrong message does not stop the rest from running.
void Expect(const std::vector<Case> &cases) {
  for (const Case &c : cases) EXPECT_EQ(RunLine(c.line), c.error ? std::string("Error: ") + c.error : "") << c.line;
}

// A callback on the board's clock: `fn` runs `after` counts from now.
struct Later {
  std::function<void()> fn;
  // The clock gets a plain function and `this` as its context, so the object has to stay where it
  // is until the moment comes; a copy would not be the one called. `fn` is filled before the
  // callback is scheduled.
  explicit Later(uint64_t after, std::function<void()> f) : fn(std::move(f)) {
    ClockSchedule([](void *ctx) { static_cast<Later *>(ctx)->fn(); }, this, BoardNow() + after);
  }
};

}  // namespace

TEST(I2cMaster, EveryMessageOfTheMasterStatements) {
  OnBoard([] {
    I2cBoardStart();
    // The order carries the state: the first two lines need the master still off. B(3) holds four
    // numbers, 0 to 3, so five from B(0) or three from B(2) are one too many. The same I2CSEN is
    // refused until 10 REM gives it a line to name; then it makes &H42 the board's own slave
    // address, which the last two requests run into.
    Expect({
        {"I2CSEND 80, 0, 1, 0", "Master I2C has not been enabled"},
        {"I2CRCV 80, 0, 1, X", "Master I2C has not been enabled"},
        {"I2CEN 100", "Invalid syntax"},
        {"I2CEN 100, 0, 10, 20", "Invalid syntax"},
        {"I2CEN 9, 0", "Invalid I2C baud rate (must be 10 - 400)"},
        {"I2CEN 401, 0", "Invalid I2C baud rate (must be 10 - 400)"},
        {"I2CEN 100, 99", "Invalid I2C timeout value (must be 0 or greater than 100)"},
        {"I2CEN 100, -1", "Invalid I2C timeout value (must be 0 or greater than 100)"},
        {"I2CEN 100, 0, 999", "Invalid line number"},
        {"I2CEN 100, 0", nullptr},
        {"I2CDIS 1", "Unexpected text"},
        {"I2CSEND 80, 0, 1", "Invalid syntax"},
        {"I2CSEND 80, 0, 1, 0,", "Invalid syntax"},
        {"I2CSEND 80, 4, 1, 0", "Option must be between 0 and 3"},
        {"I2CSEND 7, 0, 1, 0", "Invalid 7 bit device address"},
        {"I2CSEND 120, 0, 1, 0", "Invalid 7 bit device address"},
        {"I2CSEND 1024, 2, 1, 0", "Invalid 10 bit device address"},
        {"I2CSEND 80, 0, 0, 0", "Invalid send length"},
        {"I2CSEND 80, 0, 256, 0", "Invalid send length"},
        {"I2CSEND 80, 0, 2, 1, 2, 3", "Insufficient arguments for send length"},
        {"I2CSEND 80, 0, 1, 1, 2", "Insufficient arguments for send length"},
        {"I2CSEND 80, 0, 2, NOPE", "Variable/argument not found"},
        {"X = 1: I2CSEND 80, 0, 2, X", "Variable not a one dimensional numeric array or a string"},
        {"DIM B(3), C(2, 2), S$(2)", nullptr},
        {"I2CSEND 80, 0, 2, C(0, 0)", "Variable not a one dimensional numeric array or a string"},
        {"I2CSEND 80, 0, 2, S$(0)", "Variable not a one dimensional numeric array or a string"},
        {"I2CSEND 80, 0, 5, B(0)", "Insufficient data in array"},
        {"I2CSEND 80, 0, 3, B(2)", "Insufficient data in array"},
        {"I2CRCV 80, 0, 1", "Invalid syntax"},
        {"I2CRCV 80, 0, 1, X, 1", "Invalid syntax"},
        {"I2CRCV 0, 0, 1, X", "Invalid 7 bit device address"},
        {"I2CRCV 80, 0, 0, X", "Invalid receive length"},
        {"I2CRCV 80, 0, 1, NOPE", "Receive variable not found"},
        {"A$ = \"\": I2CRCV 80, 0, 1, A$", "Receive variable not numeric"},
        {"I2CRCV 80, 0, 2, C(0, 0)", "Array must be one dimensional"},
        {"I2CRCV 80, 0, 5, B(0)", "Insufficient space in array"},
        {"I2CRCV 80, 0, 2, X", "Receive length not 1 and variable not an array"},
        {"I2CRCV 80, 0, 1, X, 0, 1", "Invalid I2C send length"},
        {"I2CRCV 80, 0, 1, X, 2, NOPE", "Variable not found"},
        {"I2CRCV 80, 0, 1, X, 1, 1, 2", "Insufficient arguments for send length"},
        {"I2CSEND 80, 0, 2, 5", "Variable/argument not found"},
        {"I2CSEN &H42, 0, 0, 10, 10", "Invalid line number"},
        {"10 REM", nullptr},
        {"I2CSEN &H42, 0, 0, 10, 10", nullptr},
        {"I2CSEND &H42, 0, 1, 0", "I2C device address matches local slave address"},
        {"I2CRCV &H42, 0, 1, X", "I2C device address matches local slave address"},
    });
  });
}

TEST(I2cMaster, SpeedSetsTheBaudRateRegisterAndTheClock) {
  OnBoard([] {
    I2cBoardStart();
    LoggingDevice dev(0x50);
    // Each new start or stop overwrites the one before, so after an I2CSEND the pair belongs to
    // that transfer.
    struct Edges : I2cListener {
      uint64_t start = 0, stop = 0;
      void BusStart() override { start = BoardNow(); }
      void BusStop() override { stop = BoardNow(); }
    } edges;
    edges.Listen();
    for (int khz : {10, 100, 400}) {
      SCOPED_TRACE(khz);
      ASSERT_EQ(RunLine("I2CEN " + std::to_string(khz) + ", 0"), "");
      // The register value plus two is the half period in counts, 40000 / khz: 4000, 400 and 100.
      EXPECT_EQ((uint32_t)I2C1BRG, khz == 10 ? 3998u : khz == 100 ? 398u : 98u);
      ASSERT_EQ(RunLine("I2CSEND &H50, 0, 1, 7"), "");
      // A start, two bytes of nine clocks and a stop: 40 half periods of
      // 1 / (2 x speed), 200 us at 100 kHz.
      double us = (double)(edges.stop - edges.start) / COUNTS_PER_US;
      // 500 / khz is the half period in microseconds. At 400 kHz it is 1.25, so the transfer
      // should take 50 us, with 5 % (2.5 us) allowed either way.
      EXPECT_NEAR(us, 40 * 500.0 / khz, 0.05 * 40 * 500.0 / khz);
    }
    // The log is not cleared between speeds, so it shows the same transfer three times, each
    // closed by its own stop.
    EXPECT_EQ(dev.log, " S A0 07 P S A0 07 P S A0 07 P");
  });
}

TEST(I2cMaster, WhatCrossesTheBusForEachRequest) {
  OnBoard([] {
    I2cBoardStart();
    LoggingDevice dev(0x50);
    ASSERT_EQ(RunLine("I2CEN 100, 0"), "");
    ASSERT_EQ(RunLine("DIM A(4): S$ = \"HI!\""), "");
    struct Row {
      const char *line, *log;
      // OV.I2C after the line: 0 when the request went through, 1 when the address was not
      // acknowledged.
      int ovi2c;
    };
    const Row rows[] = {
        {"I2CSEND &H50, 0, 3, 1, 2, 255 + 3", " S A0 01 02 02 P", 0},
        {"I2CSEND &H51, 0, 1, 9", " S A2- P", 1},   // nobody there: not acknowledged, stopped
        {"I2CSEND 0, 0, 1, 9", " S 00- P", 1},      // the general call may be sent
        {"I2CSEND &H50, 0, 2, S$", " S A0 48 49 P", 0},
        {"A(1) = 65: A(2) = -1: I2CSEND &H50, 0, 2, A(1)", " S A0 41 FF P", 0},
        {"I2CRCV &H50, 0, 2, A(0), 1, 5", " S A0 05 Sr A1 r11 r22 P", 0},
        // The bus kept: the next request begins with a repeated start.
        {"I2CSEND &H50, 1, 1, 6", " S A0 06", 0},
        {"I2CRCV &H50, 0, 1, A(3)", " Sr A1 r33 P", 0},
        // 10-bit addresses: the header 11110 with the top two bits, then the low byte.
        {"I2CSEND &H123, 2, 1, 7", " S F2 23 07 P", 0},
        {"I2CRCV &H123, 2, 1, A(4)", " S F2 23 Sr F3 r44 P", 0},
    };
    // One queue serves all the rows, in order: the first receive takes 11 and 22, the next 33 and
    // the 10-bit one 44. A receive added or moved shifts what the later rows get.
    dev.reply = {0x11, 0x22, 0x33, 0x44};
    for (const Row &r : rows) {
      // Clearing the text leaves the device's `inTransfer` as it was. That is why the row after
      // the kept bus can begin with " Sr" instead of " S".
      dev.log.clear();
      EXPECT_EQ(RunLine(r.line), "") << r.line;
      EXPECT_EQ(dev.log, r.log) << r.line;
      EXPECT_EQ(Num("OV.I2C"), r.ovi2c) << r.line;
    }
    // A(1) held 65 from an earlier row, so 0x22 here shows that the receive stored its second byte
    // in the next element.
    EXPECT_EQ(Num("A(0)"), 0x11);
    EXPECT_EQ(Num("A(1)"), 0x22);
    EXPECT_EQ(Num("A(3)"), 0x33);
    EXPECT_EQ(Num("A(4)"), 0x44);
  });
}

TEST(I2cMaster, ATimeOutResetsTheModuleAndFreesTheBus) {
  OnBoard([] {
    I2cBoardStart();
    I2cStretch stretch(0x30);
    stretch.Attach();
    LoggingDevice dev(0x50);
    // The second argument is the time-out in milliseconds, measured below.
    ASSERT_EQ(RunLine("I2CEN 100, 200"), "");
    uint64_t t0 = BoardNow();
    ASSERT_EQ(RunLine("I2CSEND &H30, 0, 1, 0"), "");
    EXPECT_EQ(Num("OV.I2C"), 2);
    EXPECT_NEAR((double)(BoardNow() - t0) / COUNTS_PER_MS, 200, 1.5);
    // Once the request is given up, the stretcher no longer holds the clock, which the next
    // request needs.
    EXPECT_FALSE(stretch.Holding());
    // The logging device hears the start meant for the stretcher too. Its text is dropped here,
    // but it still counts itself inside a transfer, as no stop came.
    dev.log.clear();
    ASSERT_EQ(RunLine("I2CSEND &H50, 0, 1, 1"), "");
    EXPECT_EQ(Num("OV.I2C"), 0);
    // The reset let go of the bus with no stop, so this start follows the
    // stretcher's as a repeated one would.
    EXPECT_EQ(dev.log, " Sr A0 01 P");
  });
}

TEST(I2cMaster, TheUsersAbortEndsAWaitWithNoTimeOut) {
  OnBoard([] {
    I2cBoardStart();
    I2cStretch stretch(0x30);
    stretch.Attach();
    LoggingDevice dev(0x50);
    ASSERT_EQ(RunLine("I2CEN 100, 0"), "");
    uint64_t t0 = BoardNow();
    // With a time-out of 0 nothing else would end the wait. The firmware's own waiting moves the
    // clock, so the callback comes from inside the I2CSEND on the next line, 50 ms in.
    Later ctrlC(50 * COUNTS_PER_MS, [] { OVAbort = 1; });
    RunLine("I2CSEND &H30, 0, 1, 0");   // abandoned, as Ctrl-C abandons any statement
    // The flag is put back by hand so that the lines below do not start with an abort pending.
    OVAbort = 0;
    EXPECT_NEAR((double)(BoardNow() - t0) / COUNTS_PER_MS, 50, 1);
    // An abort leaves the same status as a time-out.
    EXPECT_EQ(Num("OV.I2C"), 2);
    EXPECT_FALSE(stretch.Holding());
    EXPECT_EQ(RunLine("I2CSEND &H50, 0, 1, 1"), "");   // not "has not completed"
    EXPECT_EQ(Num("OV.I2C"), 0);
  });
}

TEST(I2cMaster, WithALineRequestsRunOnAndTheLineRunsWhenOneIsDone) {
  OnBoard([] {
    I2cBoardStart();
    LoggingDevice dev(0x50);
    I2cStretch stretch(0x30);
    stretch.Attach();
    dev.reply = {0x5A};
    EXPECT_EQ(flowtest::RunProgram({"10 I2CEN 100, 0, 100: X = 0", "20 I2CRCV &H50, 0, 1, X", "30 N = N + 1",
                                    "40 IF D = 0 THEN PAUSE 1: GOTO 30", "50 END", "100 D = OV.I2C + 1: IRETURN"}),
              "");
    EXPECT_EQ(Num("D"), 1);
    EXPECT_EQ(Num("X"), 0x5A);
    EXPECT_GE(Num("N"), 1);   // the program ran on while the byte came
    // A second request while the first runs (a device holding the bus) is refused.
    EXPECT_EQ(flowtest::Direct("I2CSEND &H30, 0, 1, 0"), "");
    // The stretcher keeps the first request unfinished, since there is no time-out, so both
    // refusals meet a request that is still running.
    EXPECT_EQ(flowtest::Direct("I2CSEND &H50, 0, 1, 0"), "Error: Previous master I2C request has not completed");
    EXPECT_EQ(flowtest::Direct("I2CEN 400, 0"), "Error: Previous master I2C request has not completed");
    EXPECT_EQ(flowtest::Direct("I2CDIS"), "");   // the module off: the bus is let go
    EXPECT_FALSE(stretch.Holding());
    // No status bit is left over, neither the pending request nor the enabled master.
    EXPECT_EQ(I2C_Status, 0u);
    EXPECT_EQ(ExtCurrentConfig[12], EXT_NOT_CONFIG);
  });
}

TEST(I2cMaster, AReceiveVariableErasedWhileTheRequestRunsIsLeftAlone) {
  OnBoard([] {
    I2cBoardStart();
    LoggingDevice dev(0x50);
    // No byte is zero, so any of them landing in the new array would show in the sum at the end.
    dev.reply = {1, 2, 3, 4};
    // I2CEN takes only a line that exists, and naming one is what lets the I2CRCV below return
    // before its bytes have come.
    ASSERT_EQ(RunLine("10 REM"), "");
    ASSERT_EQ(RunLine("DIM A(3): I2CEN 100, 0, 10"), "");
    ASSERT_EQ(RunLine("I2CRCV &H50, 0, 4, A(0)"), "");
    // Another array takes the entry and the memory at once.
    ASSERT_EQ(RunLine("ERASE A: DIM B(3)"), "");
    // The address and four bytes are 45 clocks, about 0.45 ms at 100 kHz, so 5 ms is ample for the
    // transfer to end.
    ASSERT_EQ(RunLine("PAUSE 5"), "");
    // The transfer itself is not cut short: the device still sends the four bytes, and only their
    // storing is dropped.
    EXPECT_EQ(dev.log, " S A1 r01 r02 r03 r04 P");
    EXPECT_EQ(Num("B(0) + B(1) + B(2) + B(3)"), 0);
  });
}

TEST(I2cMaster, EnablingTakesPinsTwelveAndThirteenAndDisablingGivesThemBack) {
  OnBoard([] {
    I2cBoardStart();
    ASSERT_EQ(RunLine("I2CEN 100, 0"), "");
    EXPECT_EQ(ExtCurrentConfig[12], EXT_COM_RESERVED);
    EXPECT_EQ(ExtCurrentConfig[13], EXT_COM_RESERVED);
    EXPECT_TRUE(I2C1CON & I2CCON_ON);
    EXPECT_TRUE(I2C1CON & I2CCON_STRICT);
    // The priority is a three-bit field inside IPC6, hence the shift and the mask with 7.
    EXPECT_EQ((IPC6 >> IPC_PRIORITY_POS(VEC_I2C1)) & 7u, 5u);
    RunLine("NEW");   // as RUN and LOAD
    EXPECT_FALSE(I2C1CON & I2CCON_ON);
    EXPECT_EQ(ExtCurrentConfig[12], EXT_NOT_CONFIG);
    // NEW has to clear the firmware's own record as well as the module, or this would start a
    // request on a module that is off.
    EXPECT_EQ(RunLine("I2CSEND 80, 0, 1, 0"), "Error: Master I2C has not been enabled");
  });
}

TEST(I2cMaster, NewGivesUpOnTheStopOfABusHeldLow) {
  OnBoard([] {
    I2cBoardStart();
    LoggingDevice dev(0x50);
    ASSERT_EQ(RunLine("I2CEN 100, 0: I2CSEND &H50, 1, 1, 6"), "");   // the bus kept: NEW owes it a stop
    // SCL is pulled low only after the request is done. Held earlier, it would stall the I2CSEND,
    // which has no time-out.
    PinDriver stuck("a device stuck on SCL", I2C_PORT, I2C_SCL_BIT);
    PinDrive(stuck, 0);
    uint64_t t0 = BoardNow();
    RunLine("NEW");   // as RUN and LOAD
    // The time-out given to I2CEN was 0, so the 100 ms is a limit of NEW's own; without one it
    // would wait for as long as the line is held.
    EXPECT_NEAR((double)(BoardNow() - t0) / COUNTS_PER_MS, 100, 2);
    EXPECT_FALSE(I2C1CON & I2CCON_ON);
    EXPECT_EQ(I2C_Status, 0u);
    EXPECT_EQ(ExtCurrentConfig[13], EXT_NOT_CONFIG);
    // No " P" follows: the stop never got onto the bus.
    EXPECT_EQ(dev.log, " S A0 06");
  });
}
