// OC2 in the trace: z while off, then every edge at its own time.
#include <gtest/gtest.h>
#include <unistd.h>
#include "SoundTrace.h"
#include "VcdTrace.h"
#include "devices/VcdReader.h"
#include "platform/OnBoard.h"

namespace {

// Traces a short OC2 waveform on the manual clock, reads the VCD file back and compares each oc2
// change with times worked out by hand.
TEST(SoundTrace, EveryEdgeOfOC2) {
  char dir[] = "/tmp/ovoc2-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/t.vcd", error;
  ASSERT_TRUE(VcdOpen(path, error)) << error;
  SoundTraceAttach();
  OnBoard([] {
    BusAtSystemClock();
    AdvanceUs(1);
    OC2RS = 25;   // of 100 counts (1250 ns) a period
    OC2R = 0;
    OC2CON = 0x8006;
    PR2 = 99;
    T2CON = 0x8000;
    BoardAdvance(250);
    OC2CONCLR = OCCON_ON;
    AdvanceUs(5);
  });
  VcdFile f = ReadVcd(path);
  EXPECT_EQ(f.error, "");
  // In ns: the timer starts at 1000 and the first period is low; high begins at 2250 and lasts
  // 312.5, cut to 2562. 250 counts take 3125, so z comes at 4125.
  std::vector<VcdFile::Change> want = {
      {1000, "oc2", "0"}, {2250, "oc2", "1"}, {2562, "oc2", "0"},
      {3500, "oc2", "1"}, {3812, "oc2", "0"}, {4125, "oc2", "z"},
  };
  EXPECT_EQ(f.Of("oc2"), want);
  for (const VcdFile::Change &c : f.initial)
    if (c.name == "oc2") {
      EXPECT_EQ(c.value, "z");
    }
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
