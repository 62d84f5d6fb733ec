// The chips the PC program plugs into the bus, as a program sees them
// through I2CSEND and I2CRCV: the EEPROM (pages, write cycle, its file)
// and the clock chip (BCD registers, the calendar, RAM, halting).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <ctime>
#include <fstream>
#include "I2cBoard.h"
#include "I2cEeprom.h"
#include "I2cRtc.h"

namespace {

std::string TempDir() {
  char dir[] = "/tmp/ovi2c-XXXXXX";
  return mkdtemp(dir) ? dir : "";
}

std::string FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What I2CRCV puts in A(0) ... A(n - 1), as hex bytes.
std::string Received(int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (i ? " " : "") + Hex2((int)Num("A(" + std::to_string(i) + ")"));
  return s;
}

}  // namespace

TEST(I2cEeprom, PagesWrapTheWriteCycleRefusesAndReadsRunOn) {
  OnBoard([] {
    I2cBoardStart();
    I2cEeprom ee(0x50);
    ee.Attach();
    ASSERT_EQ(RunLine("I2CEN 400, 0: DIM A(7)"), "");
    // Four bytes from 0x3E: the last two wrap to the start of the 64-byte page.
    ASSERT_EQ(RunLine("I2CSEND &H50, 0, 6, 0, &H3E, 1, 2, 3, 4"), "");
    ASSERT_EQ(Num("OV.I2C"), 0);
    EXPECT_EQ(RunLine("I2CSEND &H50, 0, 2, 0, 0"), "");
    EXPECT_EQ(Num("OV.I2C"), 1);   // busy writing: no acknowledge
    ASSERT_EQ(RunLine("PAUSE 6"), "");
    ASSERT_EQ(RunLine("I2CRCV &H50, 0, 4, A(0), 2, 0, 0"), "");
    EXPECT_EQ(Num("OV.I2C"), 0);
    EXPECT_EQ(Received(4), "03 04 FF FF");
    EXPECT_EQ(ee.memory[0x3E], 1);
    EXPECT_EQ(ee.memory[0x3F], 2);
    EXPECT_EQ(ee.memory[0x40], 0xFF);
    // A read runs on past the end to the start; the top address bit is ignored.
    ee.memory[0x7FFF] = 0x77;
    ASSERT_EQ(RunLine("I2CRCV &H50, 0, 2, A(0), 2, &HFF, &HFF"), "");
    EXPECT_EQ(Received(2), "77 03");
    ASSERT_EQ(RunLine("I2CRCV &H50, 0, 1, A(0)"), "");   // the current address: on from there
    EXPECT_EQ(Received(1), "04");
    // A write that ends in a repeated start, not a stop, is not made.
    ASSERT_EQ(RunLine("I2CSEND &H50, 1, 3, 0, 5, 99: I2CRCV &H50, 0, 1, A(0)"), "");
    EXPECT_EQ(ee.memory[5], 0xFF);
    EXPECT_EQ(Received(1), "FF");   // ... but the address was set
  });
}

TEST(I2cEeprom, ItsFileIsMadeReadAndWrittenThroughButNeverTruncated) {
  std::string dir = TempDir();
  ASSERT_FALSE(dir.empty());
  std::string path = dir + "/EE.BIN", error;
  {
    I2cEeprom ee(0x50);
    ASSERT_TRUE(ee.UseFile(path, error)) << error;
    EXPECT_EQ(FileBytes(path), std::string(32768, '\xFF'));   // a new chip
    OnBoard([&] {
      I2cBoardStart();
      ee.Attach();
      ASSERT_EQ(RunLine("I2CEN 100, 0: I2CSEND &H50, 0, 4, &H12, &H34, &HAB, &HCD"), "");
      EXPECT_EQ(FileBytes(path).substr(0x1234, 2), "\xAB\xCD");   // at once, not at the end
    });
  }
  {
    I2cEeprom again(0x50);
    ASSERT_TRUE(again.UseFile(path, error)) << error;
    EXPECT_EQ(again.memory[0x1235], 0xCD);
  }
  const struct {
    const char *name;
    std::string contents;   // "" with `folder`: a folder of that name
    bool folder;
    const char *error;
  } refused[] = {
      {"/SHORT.BIN", std::string(100, 'x'), false, " is 100 bytes, not 32768: refused"},
      {"/LONG.BIN", std::string(40000, 'x'), false, " is 40000 bytes, not 32768: refused"},
      {"/DIR.BIN", "", true, ": Is a directory"},
  };
  for (const auto &r : refused) {
    std::string p = dir + r.name;
    if (r.folder) {
      mkdir(p.c_str(), 0777);
    } else {
      std::ofstream(p, std::ios::binary) << r.contents;
    }
    I2cEeprom ee(0x50);
    EXPECT_FALSE(ee.UseFile(p, error)) << r.name;
    EXPECT_NE(error.find(p), std::string::npos) << error;
    EXPECT_NE(error.find(r.error), std::string::npos) << error;
    if (!r.folder) {
      EXPECT_EQ(FileBytes(p), r.contents) << r.name;   // left as it was
    }
  }
  std::string rm = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(rm.c_str()), 0);
}

TEST(I2cRtc, TheCalendarInBcdRunsOnTheMachinesClock) {
  OnBoard([] {
    I2cBoardStart();
    I2cRtc rtc(0x68);
    rtc.Attach();
    ASSERT_EQ(RunLine("I2CEN 100, 0: DIM A(7)"), "");
    // Thursday (5) 29 February 2024, 23:59:58.
    ASSERT_EQ(RunLine("I2CSEND &H68, 0, 8, 0, &H58, &H59, &H23, 5, &H29, 2, &H24"), "");
    ASSERT_EQ(RunLine("I2CRCV &H68, 0, 7, A(0), 1, 0"), "");
    EXPECT_EQ(Received(7), "58 59 23 05 29 02 24");
    ASSERT_EQ(RunLine("PAUSE 2100"), "");
    ASSERT_EQ(RunLine("I2CRCV &H68, 0, 7, A(0), 1, 0"), "");
    EXPECT_EQ(Received(7), "00 00 00 06 01 03 24");   // Friday 1 March
    // RAM at 8 to 63; the pointer wraps from 63 to 0 (the seconds).
    ASSERT_EQ(RunLine("I2CSEND &H68, 0, 4, 8, 1, 2, 3: I2CSEND &H68, 0, 3, 63, 9, &H30"), "");
    ASSERT_EQ(RunLine("I2CRCV &H68, 0, 3, A(0), 1, 8"), "");
    EXPECT_EQ(Received(3), "01 02 03");
    ASSERT_EQ(RunLine("I2CRCV &H68, 0, 2, A(0), 1, 63"), "");
    EXPECT_EQ(Received(2), "09 30");
    // Bit 7 of the seconds halts the clock; clearing it lets it run on.
    ASSERT_EQ(RunLine("I2CSEND &H68, 0, 2, 0, &H80 + &H10: PAUSE 3000"), "");
    ASSERT_EQ(RunLine("I2CRCV &H68, 0, 1, A(0), 1, 0"), "");
    EXPECT_EQ(Received(1), "90");
    ASSERT_EQ(RunLine("I2CSEND &H68, 0, 2, 0, &H10: PAUSE 1100"), "");
    ASSERT_EQ(RunLine("I2CRCV &H68, 0, 1, A(0), 1, 0"), "");
    EXPECT_EQ(Received(1), "11");
  });
}

TEST(I2cRtc, PowerUpSetsItFromThePcsLocalTime) {
  OnBoard([] {
    I2cRtc rtc(0x68);
    rtc.PowerUp();
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    // Seconds since 2000 of the local time, with the same calendar sums.
    struct tm base = {};
    base.tm_year = 100;
    base.tm_mday = 1;
    struct tm local = t;
    int64_t want = (int64_t)(timegm(&local) - timegm(&base));
    EXPECT_NEAR((double)rtc.Now(), (double)want, 1.0);
    AdvanceMs(5000);
    EXPECT_NEAR((double)rtc.Now(), (double)want + 5, 1.0);
    rtc.PowerUp();   // a reset of the board: the clock runs on, battery-backed
    EXPECT_NEAR((double)rtc.Now(), (double)want + 5, 1.0);
  });
}
