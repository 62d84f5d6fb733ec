// The trace file: its header names every pin and the signals devices add,
// its times are machine time in ns, and it holds each change once.
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>
#include "Ports.h"
#include "VcdReader.h"
#include "VcdTrace.h"
#include "platform/OnBoard.h"

namespace {

std::string TempPath(const char *ext) {
  char dir[] = "/tmp/ovvcd-XXXXXX";
  if (!mkdtemp(dir)) return "";
  return std::string(dir) + "/t" + ext;
}

TEST(VcdTrace, PinsAndAddedSignalsOverMachineTime) {
  std::string path = TempPath(".vcd"), error;
  int line = VcdAddWire("test_line"), real = VcdAddReal("test_real");
  EXPECT_EQ(VcdAddWire("test_line"), line);   // a name once
  ASSERT_TRUE(VcdOpen(path, error)) << error;
  OnBoard([&] {
    AD1PCFG = 0xFFFF;
    PinDriver source{"a test source", PORT_B, 3};   // pin 2
    TRISBCLR = 1u << 4;      // pin 1 an output, low as it was: nothing to write
    AdvanceUs(1);
    LATBSET = 1u << 4;       // pin 1 high at 1 us
    VcdWire(line, 1);
    VcdWire(line, 1);        // no change
    AdvanceUs(2);
    PinDriveVolts(source, 1.2);   // pin 2 at 1.2 V at 3 us: a voltage, no level
    VcdReal(real, 0.5);
    AdvanceUs(1);
    PinDriveVolts(source, 2.5);   // ... and high at 4 us
    VcdWire(line, PIN_FLOAT);
    AdvanceMs(1);
    PinDetach(source);
  });
  EXPECT_TRUE(VcdClose());
  VcdFile f = ReadVcd(path);
  EXPECT_EQ(f.error, "");
  EXPECT_EQ(f.timescale, "1 ns");
  for (int n = 0; n <= 20; n++) EXPECT_TRUE(f.Has("pin" + std::to_string(n))) << n;
  for (int n = 1; n <= 10; n++) EXPECT_TRUE(f.Has("pin" + std::to_string(n) + "_v")) << n;
  EXPECT_TRUE(f.Has("pin0_in"));
  EXPECT_TRUE(f.Has("test_line"));
  EXPECT_TRUE(f.Has("test_real"));
  for (const VcdFile::Change &c : f.initial) {
    EXPECT_EQ(c.at, 0u);
    EXPECT_TRUE(c.value == "0" || c.name == "test_real") << c.name << " " << c.value;
  }
  std::vector<VcdFile::Change> want = {
      {1000, "pin1", "1"},   {1000, "pin1_v", "3.3"}, {1000, "test_line", "1"},
      {3000, "pin2_v", "1.2"}, {3000, "test_real", "0.5"},
      {4000, "pin2", "1"},   {4000, "pin2_v", "2.5"}, {4000, "test_line", "z"},
      {1004000, "pin2", "0"}, {1004000, "pin2_v", "0"},
  };
  EXPECT_EQ(f.changes, want);
  unlink(path.c_str());
}

TEST(VcdTrace, AFileThatCannotBeMadeIsOneReason) {
  std::string error;
  EXPECT_FALSE(VcdOpen("/nonexistent-dir/t.vcd", error));
  EXPECT_EQ(error, "cannot write the trace /nonexistent-dir/t.vcd: No such file or directory");
  EXPECT_TRUE(VcdClose());
}

}  // namespace
