// Program memory and the heap sit in data RAM where POKE can write: no
// bytes found there may hang or crash the machine.
#include <gtest/gtest.h>
#include <cstring>
#include "Harness.h"

namespace {
class Corruption : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
};

TEST_F(Corruption, ZeroedHeapHeadersNeverHangTheSearch) {
  EXPECT_EQ(RunLine("A$=\"x\""), "");
  char name[] = "A$";
  char *a = nullptr;
  try {
    a = (char *)findvar(name, V_FIND);
  } catch (MarkJump &) {
    FAIL() << inpbuf;
  }
  memset(a + 256, 0, 8);   // the header of the block after A$
  memset(a - 8, 0, 8);     // and A$'s own
  // each allocation either finds room or says there is none: no hang, no crash
  for (const char *line : {"B$=\"y\"", "DIM X(100)", "C$=\"z\"+\"w\"", "DIM Y(5000)"}) {
    std::string e = RunLine(line);
    EXPECT_TRUE(e.empty() || e == "Error: Out of memory") << line << ": " << e;
  }
  // once everything is given back (NEW, RUN, CLEAR) the heap is whole again
  clearvars();
  HarnessReset();
  EXPECT_EQ(RunLine("B$=\"y\""), "");
  EXPECT_EQ(RunLine("DIM Z(10000)"), "");
}

TEST_F(Corruption, DeletingALineOverDamagedBytesStaysInsideTheProgram) {
  EXPECT_EQ(RunLine("10 PRINT 1"), "");
  pmemory[7] = 'A';   // the line's terminator and the end mark overwritten
  pmemory[8] = 'A';
  EXPECT_EQ(RunLine("10"), "");
  EXPECT_GE(psize, 1);
  EXPECT_LE(psize, 8);
}
}  // namespace
