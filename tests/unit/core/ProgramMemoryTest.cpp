/*
 * Drives numbered lines through RunLine and then checks the raw bytes of pmemory. A stored line is
 * a byte 1, its number with the high byte first, then its text, and zero bytes follow the last
 * line. psize counts the bytes in use and is 1 when no line is stored, since the lines start at
 * pmemory + 1.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Harness.h"

namespace {
class ProgramMemory : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
  // Line numbers in stored order.
  std::vector<int> Lines() {
    std::vector<int> v;
    for (char *p = pmemory + 1; *p == 1; p += GetLineLength(p) + 1)
      v.push_back(((unsigned char)p[1] << 8) | (unsigned char)p[2]);
    return v;
  }
};

TEST_F(ProgramMemory, InsertReplaceDelete) {
  for (const char *l : {"30 c=3", "10 a=1", "20 b=2", "256 x=1", "1 y=1"}) EXPECT_EQ(RunLine(l), "");
  EXPECT_EQ(Lines(), (std::vector<int>{1, 10, 20, 30, 256}));
  int before = psize;
  RunLine("20 b=22222");
  // The new text has four more digits and nothing else changes, so the stored line grows by four
  // bytes.
  EXPECT_EQ(psize, before + 4);
  RunLine("20");
  RunLine("256   ");
  RunLine("99");   // deleting a line that is not there changes nothing
  EXPECT_EQ(Lines(), (std::vector<int>{1, 10, 30}));
  EXPECT_EQ(std::string(pmemory + psize, 4), std::string(4, '\0'));
  RunLine("1");
  RunLine("10");
  RunLine("30");
  EXPECT_EQ(psize, 1);
}

TEST_F(ProgramMemory, FindLine) {
  RunLine("10 a=1");
  RunLine("256 b=2");
  EXPECT_EQ(findline(10, 1), pmemory + 1);
  // With 0 as the second argument, a number that is not there gives the next higher line: here
  // 256, whose high byte is 1.
  char *p = findline(11, 0);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ((unsigned char)p[1], 1);
  try {
    findline(11, 1);
    FAIL();
  } catch (MarkJump &) {
    EXPECT_STREQ(inpbuf, "Error: Invalid line number\r\n");
  }
  p = findline(300, 0);
  EXPECT_TRUE(p[0] == 0 && p[1] == 0);
}

TEST_F(ProgramMemory, FullMemoryKeepsTheProgram) {
  std::string body(200, 'x');
  int n = 10;
  std::string err;
  while ((err = RunLine(std::to_string(n) + " REM " + body)).empty()) n += 10;
  EXPECT_EQ(err, "Error: Out of program memory");
  EXPECT_LT(psize + 4, PROG_SIZE);
  EXPECT_EQ(Lines().size(), (size_t)(n / 10 - 1));
  EXPECT_EQ(std::string(pmemory + psize, 4), std::string(4, '\0'));
  EXPECT_EQ(RunLine("x=5"), "");
}
}  // namespace
