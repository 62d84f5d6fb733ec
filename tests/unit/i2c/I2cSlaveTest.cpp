// The board as an I2C slave: a remote master's transfers reach the program
// through its receive and send routines, and the clock is stretched while
// the program has not answered.
#include <gtest/gtest.h>
#include "I2cBoard.h"
#include "I2cRemoteMaster.h"
#include "flow/FlowTest.h"

namespace {

// A remote master running `script` (times from now), quiet on stderr.
struct Remote {
  // Filled in the constructor body, because the master is built from the transfers that the script
  // is first parsed into.
  std::unique_ptr<I2cRemoteMaster> master;
  // The script's times count from here, so a Remote is made after I2cBoardStart and before the
  // program that is to meet it. A script that does not parse fails the test with the parser's
  // message.
  explicit Remote(const std::string &script) {
    std::vector<I2cTransfer> transfers;
    std::string error;
    EXPECT_TRUE(ParseI2cScript(script, "script", transfers, error)) << error;
    master = std::make_unique<I2cRemoteMaster>(transfers);
    master->echo = false;
    master->Attach();
    master->PowerUp();
  }
  // What the master has recorded so far, one line for each outcome, so a whole script can be
  // compared with one string.
  std::string Outcomes() const {
    std::string all;
    for (const std::string &o : master->outcomes) all += o + "\n";
    return all;
  }
};

// Lets a test hand over its program as a braced list; an empty string back is what the tests
// expect of a run without errors.
std::string Program(std::initializer_list<const char *> lines) { return flowtest::RunProgram(lines); }

}  // namespace

TEST(I2cSlave, EveryMessageOfTheSlaveStatements) {
  OnBoard([] {
    I2cBoardStart();
    for (const char *l : {"10 REM", "20 REM"}) ASSERT_EQ(RunLine(l), "");
    // The cases share one board. The first two need slave mode off; address 0 is refused with
    // option 0 but taken with option 1, and that line turns slave mode on for those after it. With
    // no remote master on the bus, sending and receiving are then refused for their state, until
    // I2CSDIS ends it.
    const struct {
      const char *line, *error;
    } cases[] = {
        {"I2CSSEND 1, 5", "Slave mode has not been enabled"},
        {"I2CSRCV 1, X, N", "Slave mode has not been enabled"},
        {"I2CSEN &H42, 0, 0, 10", "Invalid syntax"},
        {"I2CSEN &H42, 0, 4, 10, 20", "Invalid options - must be 0, 1, 2 or 3"},
        {"I2CSEN 7, 0, 0, 10, 20", "Invalid 7 bit device address"},
        {"I2CSEN 0, 0, 0, 10, 20", "Invalid 7 bit device address"},
        {"I2CSEN &H42, 120, 0, 10, 20", "Invalid 7 bit address mask"},
        {"I2CSEN 1024, 0, 2, 10, 20", "Invalid 10 bit device address"},
        {"I2CSEN &H123, 1024, 2, 10, 20", "Invalid 10 bit address mask"},
        {"I2CSEN &H42, 0, 0, 10, 30", "Invalid line number"},
        {"I2CSEN 0, 0, 1, 10, 20", nullptr},   // the general call alone
        {"I2CSEN &H42, 0, 0, 10, 20", "Must disable slave mode first"},
        {"I2CSDIS 5", "Unexpected text"},
        {"I2CSSEND 1, 5", "Not in slave send state"},
        {"I2CSRCV 1, X, N", "Not in slave read state"},
        {"I2CSRCV 1, X", "Invalid syntax"},
        {"I2CSSEND 1", "Invalid syntax"},
        {"I2CSDIS", nullptr},
    };
    for (const auto &c : cases)
      EXPECT_EQ(RunLine(c.line), c.error ? std::string("Error: ") + c.error : "") << c.line;
    // The master was not enabled here, so I2CSDIS leaves the module without a user and it goes
    // off.
    EXPECT_FALSE(I2C1CON & I2CCON_ON);
  });
}

TEST(I2cSlave, WritesReachTheReceiveRoutineAndReadsAreAnsweredByTheSendRoutine) {
  OnBoard([] {
    I2cBoardStart();
    Remote remote("1ms write 0x42 1 2 3\n+1ms read 0x42 5\n+1ms write 0x43 9\n");
    EXPECT_EQ(Program({"10 DIM R(9): I2CSEN &H42, 0, 0, 100, 200", "20 PAUSE 10", "30 END",
                   "100 S = S + 1: IF S = 1 THEN I2CSSEND 3, 7, 8, 9 ELSE I2CSSEND 2, 10, 11",
                   "110 IRETURN",
                   "200 I2CSRCV 3, R(T), N: T = T + N: W = W + 1: IRETURN"}),
              "");
    EXPECT_EQ(remote.Outcomes(),
              "i2c-master: write 0x42: 3 bytes\n"
              "i2c-master: read 0x42: 07 08 09 0A 0B\n"
              "i2c-master: write 0x43: NACK\n");
    EXPECT_EQ(Num("T"), 3);
    EXPECT_EQ(Num("R(0) * 100 + R(1) * 10 + R(2)"), 123);
    // How the three bytes are shared among calls is left open; only their total and order are
    // fixed.
    EXPECT_GE(Num("W"), 1);
    EXPECT_EQ(Num("S"), 2);   // the reply ran out after three bytes: asked again
    EXPECT_EQ(Num("OV.I2C"), 0);
  });
}

TEST(I2cSlave, ARingFullHoldsTheRemoteMasterUntilTheProgramReads) {
  OnBoard([] {
    I2cBoardStart();
    std::string bytes;
    for (int i = 0; i < 300; i++) bytes += " " + std::to_string(i % 256);
    Remote remote("1ms write 0x42" + bytes + "\n");
    // Nothing reads during the first PAUSE: 300 bytes at 100 kHz would take 27 ms.
    EXPECT_EQ(Program({"10 DIM R(255): I2CSEN &H42, 0, 0, 100, 200", "20 PAUSE 100", "30 END", "100 IRETURN",
                   "200 IRETURN"}),
              "");
    // The indexes wrap at 256 and equal ones mean empty, so the ring is full at 255 bytes. The
    // 256th has crossed the wire but has no place in it.
    EXPECT_EQ((I2C_Rcv_Head - I2C_Rcv_Tail) & 0xFF, 255u);
    EXPECT_TRUE(I2C_Status & I2C_ST_SLAVE_OVERFLOW);
    remote.master->SwitchedOff();   // as if switched off now: the wire saw 256 bytes
    EXPECT_EQ(remote.Outcomes(), "i2c-master: write 0x42: held after 256 bytes\n");
  });
  OnBoard([] {
    I2cBoardStart();
    std::string bytes;
    for (int i = 0; i < 300; i++) bytes += " " + std::to_string(i % 256);
    Remote remote("1ms write 0x42" + bytes + "\n");
    EXPECT_EQ(Program({"10 DIM R(255): I2CSEN &H42, 0, 0, 100, 200", "20 PAUSE 100",
                   "30 I2CSRCV 255, R(0), N: A = N: F = R(0): L = R(254)", "40 PAUSE 100",
                   "50 I2CSRCV 255, R(0), N: B = N: G = R(0): M = R(N - 1)", "60 END", "100 IRETURN",
                   "200 IRETURN"}),
              "");
    EXPECT_EQ(remote.Outcomes(), "i2c-master: write 0x42: 300 bytes\n");
    EXPECT_EQ(Num("A"), 255);
    EXPECT_EQ(Num("F"), 0);
    EXPECT_EQ(Num("L"), 254);
    // 300 - 255 = 45 bytes are left for the second read.
    EXPECT_EQ(Num("B"), 45);
    EXPECT_EQ(Num("G"), 255);   // the byte held back goes first
    // The last byte is number 299, and 299 - 256 = 43.
    EXPECT_EQ(Num("M"), 43);
  });
}

TEST(I2cSlave, TheMaskAndTheGeneralCall) {
  OnBoard([] {
    I2cBoardStart();
    Remote remote("1ms write 0x40 1\n+1ms write 0x43 1\n+1ms write 0x44 1\n+1ms write 0 1\n");
    EXPECT_EQ(Program({"10 X = 0: I2CSEN &H40, 3, 1, 100, 200", "20 PAUSE 3", "25 A = OV.I2C", "30 PAUSE 10", "40 END",
                   "100 IRETURN", "200 I2CSRCV 1, X, N: IRETURN"}),
              "");
    EXPECT_EQ(remote.Outcomes(),
              "i2c-master: write 0x40: 1 byte\n"
              "i2c-master: write 0x43: 1 byte\n"
              "i2c-master: write 0x44: NACK\n"
              "i2c-master: write 0x00: 1 byte\n");
    EXPECT_EQ(Num("A"), 0);
    EXPECT_EQ(Num("OV.I2C"), 4);   // the last address was the general call
  });
}

TEST(I2cSlave, AMasterRequestWaitsForTheBusAnotherMasterHolds) {
  OnBoard([] {
    I2cBoardStart();
    LoggingDevice dev(0x50);
    // Twenty bytes at 100 kHz: about 1.9 ms from 1 ms on.
    Remote remote("1ms write 0x50 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n");
    // The module is on before the remote master starts at 1 ms, so it sees that start and knows
    // the bus is taken.
    ASSERT_EQ(RunLine("I2CEN 100, 0"), "");
    AdvanceUs(1500);
    // The rest means nothing unless the request is made in the middle of the other transfer.
    ASSERT_TRUE(I2cBusBusy());
    EXPECT_EQ(RunLine("I2CSEND &H50, 0, 1, 99"), "");
    // I2CSEND returned only after its own transfer, so the remote master's had already ended, with
    // no time added here.
    EXPECT_EQ(remote.Outcomes(), "i2c-master: write 0x50: 20 bytes\n");
    std::string want = " S A0";
    for (int i = 1; i <= 20; i++) want += " " + Hex2(i);
    EXPECT_EQ(dev.log, want + " P S A0 63 P");
    EXPECT_EQ(Num("OV.I2C"), 0);
  });
}

TEST(I2cSlave, TheSlaveStaysWhenTheMasterIsDisabled) {
  OnBoard([] {
    I2cBoardStart();
    Remote remote("5ms write 0x42 1\n");
    EXPECT_EQ(Program({"10 X = 0: I2CEN 100, 0: I2CSEN &H42, 0, 0, 100, 200", "20 I2CDIS", "30 PAUSE 10", "40 END",
                   "100 IRETURN", "200 I2CSRCV 1, X, N: IRETURN"}),
              "");
    EXPECT_EQ(remote.Outcomes(), "i2c-master: write 0x42: 1 byte\n");
    EXPECT_EQ(Num("X"), 1);
    EXPECT_TRUE(I2C1CON & I2CCON_ON);
    EXPECT_EQ(flowtest::Direct("I2CSDIS"), "");
    // With the master already gone, ending slave mode is what turns the module off.
    EXPECT_FALSE(I2C1CON & I2CCON_ON);
    EXPECT_EQ(I2C_Status, 0u);
  });
}

TEST(I2cRemoteMasterScript, LinesAndTheirMistakes) {
  std::vector<I2cTransfer> t;
  std::string error;
  // Covers what the parser accepts: comments, an empty line, hexadecimal and decimal numbers, a
  // carriage return at the end and the three time units.
  ASSERT_TRUE(ParseI2cScript("# a comment\n\n1.5s write 0x42 1 0x2 255  # bytes\n+250ms read 66 3\r\n+20us write 0\n",
                             "m.txt", t, error))
      << error;
  // An ASSERT, as the checks below index the list.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].at, 3 * COUNTS_PER_SECOND / 2);
  EXPECT_EQ(t[0].bytes, (std::vector<uint8_t>{1, 2, 255}));
  EXPECT_FALSE(t[0].read);
  // A time with "+" counts from the start of the transfer before it, not from its end.
  EXPECT_EQ(t[1].at, t[0].at + 250 * COUNTS_PER_MS);
  EXPECT_TRUE(t[1].read);
  EXPECT_EQ(t[1].address, 0x42);
  EXPECT_EQ(t[1].count, 3);
  EXPECT_EQ(t[2].at, t[1].at + 20 * COUNTS_PER_US);
  // A write with no bytes is allowed: the address alone.
  EXPECT_TRUE(t[2].bytes.empty());
  const struct {
    const char *text, *error;
  } bad[] = {
      {"1ms wrote 0x42 1", "m.txt line 1 (1ms wrote 0x42 1): not TIME write ADDR BYTE... or TIME read ADDR COUNT"},
      {"1ms write", "m.txt line 1 (1ms write): not TIME write ADDR BYTE... or TIME read ADDR COUNT"},
      {"soon write 0x42 1", "m.txt line 1 (soon write 0x42 1): not a time such as 250ms, 1.5s or +20us"},
      {"5ms read 1 1\n  1ms write 0x42 1", "m.txt line 2 (1ms write 0x42 1): earlier than the line before"},
      {"1ms write 0x80 1", "m.txt line 1 (1ms write 0x80 1): the address is a 7-bit number, 0 to 127"},
      {"1ms write 0x42 256", "m.txt line 1 (1ms write 0x42 256): a byte is 0 to 255"},
      {"1ms write 0x42 x", "m.txt line 1 (1ms write 0x42 x): a byte is 0 to 255"},
      {"1ms read 0x42", "m.txt line 1 (1ms read 0x42): a read takes a count"},
      {"1ms read 0x42 0", "m.txt line 1 (1ms read 0x42 0): a count is 1 to 65535"},
      {"1ms read 0x42 1 2", "m.txt line 1 (1ms read 0x42 1 2): a read takes one count"},
  };
  for (const auto &b : bad) {
    // The list is shared by the cases, so each begins with an empty one.
    t.clear();
    EXPECT_FALSE(ParseI2cScript(b.text, "m.txt", t, error)) << b.text;
    // The whole message is compared: the file, the line counted from 1, its text without the
    // leading spaces, and the reason.
    EXPECT_EQ(error, b.error);
  }
}

TEST(I2cSlave, ACollisionWithAnotherMasterRestartsTheRequest) {
  OnBoard([] {
    I2cBoardStart();
    LoggingDevice dev(0x50);
    // The other master starts while the module is off, so the module has
    // not seen its start and finds the bus taken as it starts its own.
    Remote remote("1ms write 0x50 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20\n");
    AdvanceUs(1300);
    // `&` binds before `&&`, so this fails if the module has seen the start of a transfer that is
    // still going on; the request would then just wait and not collide.
    ASSERT_FALSE(I2cBusBusy() && I2C1STAT & I2CSTAT_S);
    // The program sees neither a message nor an error status: the request is made again after the
    // collision.
    EXPECT_EQ(RunLine("I2CEN 100, 0: I2CSEND &H50, 0, 1, 99"), "");
    EXPECT_EQ(Num("OV.I2C"), 0);
    // The other transfer lasts about 1.9 ms, so it is over by the end of this.
    AdvanceMs(10);
    EXPECT_EQ(remote.Outcomes(), "i2c-master: write 0x50: 20 bytes\n");
    // Only the end of the request is looked for, not how the log reads around the collision. 0x63
    // is the 99 sent above; the other master's bytes stop at 20 (0x14), so the match cannot come
    // from them.
    EXPECT_NE(dev.log.find(" A0 63 P"), std::string::npos) << dev.log;
  });
}
