// SETPIN, PIN() and PIN() = on the board: what each configuration makes of
// the pin, how it reads, the messages, and the pins as electrical lines
// (latches, open collector, pin 0, voltages, the ADC's median).
#include <gtest/gtest.h>
#include <cmath>
#include "PinsOnBoard.h"
#include "RegisterBus.h"

namespace {

// Checks pins from both ends: BASIC lines typed with Do on one side, and port registers, line
// levels and outside sources on the other. PinsPowerUp starts each board run, and time moves on
// the manual clock, so a test sets a voltage or level, lets time pass if needed, then reads.
// Sources drive a pin's input line, while the register helpers and LineLevel look at its output
// line, which matters for pin 0. Sources are detached before they go out of scope.
constexpr uint32_t kTrisAddr[PORT_COUNT] = {TRISB.addr, TRISC.addr, TRISD.addr, TRISE.addr, TRISF.addr, TRISG.addr};
// These tables are indexed by port number, so their entries must keep the order of the PORT_
// constants.
constexpr uint32_t kOdcAddr[PORT_COUNT] = {ODCB.addr, ODCC.addr, ODCD.addr, ODCE.addr, ODCF.addr, ODCG.addr};
constexpr uint32_t kLatAddr[PORT_COUNT] = {LATB.addr, LATC.addr, LATD.addr, LATE.addr, LATF.addr, LATG.addr};

bool Bit(uint32_t addr, int n) { return SfrStored(addr) >> ConnectorOut(n).bit & 1; }
bool IsInput(int n) { return Bit(kTrisAddr[ConnectorOut(n).port], n); }
bool IsOpenDrain(int n) { return Bit(kOdcAddr[ConnectorOut(n).port], n); }
// Meaningful for pins 1 to 10 only, the ones with an analog input; a set bit means digital.
bool IsDigital(int n) { return Bit(AD1PCFG.addr, n); }
bool Latch(int n) { return Bit(kLatAddr[ConnectorOut(n).port], n); }

// Gives either the error message or the value as text, so one expected string in a table can stand
// for both outcomes. With %g a full-scale reading, 1023 * 3.3 / 1024, becomes 3.29678.
std::string Read(int n) {
  std::string e = Do("A = PIN(" + std::to_string(n) + ")");
  if (!e.empty()) return e;
  char text[32];
  snprintf(text, sizeof text, "%g", Num("A"));
  return text;
}

// Each row starts with the pin held low, configures it, raises it and then compares the stored
// configuration, the register bits and what PIN() gives.
TEST(Setpin, EachCodeSetsThePinUpAndReadsItsWay) {
  struct Row {
    int pin, code;
    bool input, openDrainOrDigital;   // pins 1 to 10: digital (AD1PCFG); 11 to 20: open drain
    const char *reads;                // PIN() with the pin held high from outside
  };
  const Row rows[] = {
      {5, EXT_NOT_CONFIG, true, true, "Error: Pin not configured for input"},
      {5, EXT_ANA_IN, true, false, "3.29678"},
      {5, EXT_DIG_IN, true, true, "1"},
      {16, EXT_DIG_IN, true, true, "1"},
      {11, EXT_FREQ_IN, true, true, "0"},
      {12, EXT_PER_IN, true, true, "0"},
      {13, EXT_CNT_IN, true, true, "1"},   // the source's rise came after SETPIN: one edge
      {7, EXT_INT_HI, true, true, "1"},
      {17, EXT_INT_LO, true, true, "1"},
      {5, EXT_DIG_OUT, false, true, "Error: Pin not configured for input"},
      {18, EXT_DIG_OUT, false, false, "Error: Pin not configured for input"},
      {15, EXT_OC_OUT, false, true, "1"},   // released, and held high outside
  };
  OnBoard([&] {
    PinsPowerUp();
    RunLine("100 IRETURN");
    for (const Row &r : rows) {
      SCOPED_TRACE(std::to_string(r.pin) + "," + std::to_string(r.code));
      PinSource source(r.pin);
      // Low before SETPIN, so that the later Drive(1) is a real rise; the counting row expects
      // exactly that one edge.
      source.Drive(0);
      std::string line = "SETPIN " + std::to_string(r.pin) + "," + std::to_string(r.code);
      if (r.code == EXT_INT_HI || r.code == EXT_INT_LO) line += ",100";
      ASSERT_EQ(Do(line), "");
      // Lets the output go; while it pulls low, the outside high could not be read.
      if (r.code == EXT_OC_OUT) Do("PIN(15) = 1");
      source.Drive(1);
      AdvanceUs(10);
      EXPECT_EQ(ExtCurrentConfig[r.pin], r.code);
      EXPECT_EQ(IsInput(r.pin), r.input);
      EXPECT_EQ(r.pin <= 10 ? IsDigital(r.pin) : IsOpenDrain(r.pin), r.openDrainOrDigital);
      EXPECT_EQ(Read(r.pin), r.reads);
      PinDetach(source.driver);
      // Pin 5 appears in several rows, so each row must hand it back unconfigured.
      Do("SETPIN " + std::to_string(r.pin) + ",0");
    }
  });
}

// The rows share one board and run in order, so what a failing line leaves behind is there for the
// next. Pin 3 ends as a digital input because its last row, SETPIN 3, 2, 100, sets code 2 before
// it complains about the line number.
TEST(Setpin, MessagesAndWhatIsLeftConfigured) {
  const struct {
    const char *line, *error;
  } rows[] = {
      {"SETPIN 11, 1", "Error: Invalid configuration value"},
      {"SETPIN 1, 3", "Error: Invalid configuration value"},
      {"SETPIN 5, 9", "Error: Invalid configuration value"},
      {"SETPIN 0, 2", "Error: Invalid configuration value"},
      {"SETPIN 5, 10", "Error: Invalid configuration value"},
      {"SETPIN 21, 2", "Error: Invalid pin number"},
      {"SETPIN -1, 2", "Error: Invalid pin number"},
      {"SETPIN 3", "Error: Invalid syntax"},
      {"SETPIN 3, 2,", "Error: Invalid syntax"},
      {"SETPIN 3, 6", "Error: Line number for the interrupt is not specified"},
      {"SETPIN 3, 2, 100", "Error: Line number is only used for interrupts"},
      {"PRINT PIN(25)", "Error: Invalid pin number"},
      {"PIN(-1) = 0", "Error: Invalid pin number"},
      {"PIN(21) = 0", "Error: Invalid pin number"},
      {"PIN(5)", "Error: Invalid syntax"},
      {"PIN(5) =", "Error: Invalid syntax"},
      {"PRINT PIN(8)", "Error: Pin not configured for input"},
      {"SETPIN 17, 2", "Error: Pin is allocated to a communications function"},
      {"PIN(17) = 1", "Error: Pin is allocated to a communications function"},
      {"PRINT PIN(17)", "Error: Pin not configured for input"},
      {"SETPIN 17, 100", "Error: Pin is allocated to a communications function"},
  };
  OnBoard([&] {
    PinsPowerUp();
    // Once taken, the pin refuses even a second code 100, as the last row shows.
    ASSERT_EQ(Do("SETPIN 17, 100"), "");   // marked taken, as a serial port does
    for (const auto &r : rows) EXPECT_EQ(Do(r.line), r.error) << r.line;
    // Configured before the check that failed, with no routine to run.
    EXPECT_EQ(ExtCurrentConfig[3], EXT_DIG_IN);
    Do("SETPIN 3, 6");
    EXPECT_EQ(ExtCurrentConfig[3], EXT_INT_HI);
    EXPECT_EQ(inttbl[3].intp, nullptr);
    EXPECT_EQ(IntPinMask & (1u << 3), 0u);
  });
}

// Writing to an unconfigured pin is accepted but reaches only the latch, and the level appears
// when SETPIN makes the pin an output. Code 0 clears the latch, so the second SETPIN 5, 8 starts
// low where the first started high.
TEST(PinIO, TheLatchWaitsForTheOutputAndConfiguringZeroClearsIt) {
  OnBoard([] {
    PinsPowerUp();
    EXPECT_EQ(Do("PIN(5) = 1"), "");
    EXPECT_EQ(LineLevel(5), 0);   // still an input
    EXPECT_EQ(Do("SETPIN 5, 8"), "");
    EXPECT_EQ(LineLevel(5), 1);   // driven high at once
    EXPECT_EQ(Do("PIN(5) = 0.4"), "");   // rounds to 0
    EXPECT_EQ(LineLevel(5), 0);
    Do("PIN(5) = -3");
    EXPECT_EQ(LineLevel(5), 1);   // any non-zero value
    EXPECT_EQ(Do("SETPIN 5, 0"), "");
    EXPECT_FALSE(Latch(5));
    Do("SETPIN 5, 8");
    EXPECT_EQ(LineLevel(5), 0);
  });
}

// An open-collector output can pull down but not up, so after PIN(15) = 1 the reading follows the
// outside source.
TEST(PinIO, OpenCollectorReadsWhatIsOnTheLine) {
  OnBoard([] {
    PinsPowerUp();
    PinSource outside(15);
    Do("SETPIN 15, 9");
    Do("PIN(15) = 1");
    EXPECT_EQ(Read(15), "0");     // let go, and nothing pulls the line up
    outside.Drive(1);
    EXPECT_EQ(Read(15), "1");
    Do("PIN(15) = 0");
    EXPECT_EQ(Read(15), "0");     // it pulls low against the outside
    PinDetach(outside.driver);
  });
}

// Pin 0 has separate input and output lines: the source works on the first, LineLevel probes the
// second, and writing one leaves the other's reading alone.
TEST(PinIO, PinZeroReadsItsSwitchInvertedAndDrivesItsOwnLine) {
  OnBoard([] {
    PinsPowerUp();
    PinSource button(0);
    EXPECT_EQ(Read(0), "0");   // RC13 pulled up
    button.Drive(0);
    EXPECT_EQ(Read(0), "1");
    PinDetach(button.driver);
    EXPECT_EQ(LineLevel(0), 0);
    Do("PIN(0) = 1");
    EXPECT_EQ(LineLevel(0), 1);   // RF0
    EXPECT_EQ(Read(0), "0");      // ... which is not what pin 0 reads
  });
}

TEST(PinIO, AVoltageReadsHighFromHalfTheSupply) {
  OnBoard([] {
    PinsPowerUp();
    PinSource source(2);
    Do("SETPIN 2, 2");
    source.Volts(1.65);
    EXPECT_EQ(Read(2), "1");
    source.Volts(1.64);
    EXPECT_EQ(Read(2), "0");
    PinDetach(source.driver);
  });
}

TEST(Analog, ReadsVoltsThroughTenConversions) {
  OnBoard([] {
    PinsPowerUp();
    PinSource source(1);
    Do("SETPIN 1, 1");
    for (double v : {1.65, 3.3, 0.0, 1.0}) {
      source.Volts(v);
      // The clock moves on while PIN(1) converts, so the difference taken below is the cost of the
      // reading itself.
      uint64_t t0 = BoardNow();
      float got = Num("PIN(1)");
      // Rounds to the nearest code and caps at the top: 3.3 V works out at 1024 and becomes 1023,
      // while 1.0 V gives 310 and reads back as about 0.999 V.
      double code = std::min(1023.0, std::floor(v / 3.3 * 1024 + 0.5));
      EXPECT_FLOAT_EQ(got, (float)(code * 3.3 / 1024)) << v;
      // ten conversions of 31 + 12 TAD of 1.6 us
      EXPECT_NEAR((double)(BoardNow() - t0) / COUNTS_PER_US, 10 * 43 * 1.6, 2.0) << v;
    }
    PinDetach(source.driver);
  });
}

// The voltage changes as each of the ten conversions samples: two high and
// two low outliers, six samples at 1 V.
const double kNoisy[10] = {3.3, 0.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 3.3, 0.0};
// Global because the clock calls back a plain function; it points at a driver local to the test,
// so no callback may remain pending after the test ends.
PinDriver *g_noisy;
int g_sample;
// Puts the next voltage on the pin and books itself one conversion later, 43 * 1.6 = 68.8 us,
// until all ten have been shown.
void NextSample(void *) {
  PinDriveVolts(*g_noisy, kNoisy[g_sample % 10]);
  if (++g_sample < 10) ClockSchedule(NextSample, nullptr, BoardNow() + (uint64_t)(43 * 1.6 * COUNTS_PER_US));
}

// Sorted, the codes are 0, 0, six of 310, then 1023 twice. Dropping two at each end leaves 6 * 310
// = 1860, and 6144 is 6 * 1024, so the result is about 0.999 V; a plain mean of all ten would give
// about 1.26 V.
TEST(Analog, TheMedianDropsTwoOutliersEachSide) {
  OnBoard([] {
    PinsPowerUp();
    PinSource source(3);
    g_noisy = &source.driver;
    g_sample = 0;
    Do("SETPIN 3, 1");
    // Must come right before the reading, since the later voltages are timed from here and have to
    // keep step with the conversions.
    NextSample(nullptr);   // the first sample now, the next ones as each conversion starts
    EXPECT_FLOAT_EQ(Num("PIN(3)"), (float)(310 * 6 * 3.3 / 6144));
    // Shows the reading lasted long enough to meet all ten voltages.
    EXPECT_EQ(g_sample, 10);
    PinDetach(source.driver);
  });
}

TEST(PinIO, NewAndRunPutEveryPinBack) {
  OnBoard([] {
    PinsPowerUp();
    RunLine("100 IRETURN");
    for (const char *reset : {"NEW", "RUN"}) {
      SCOPED_TRACE(reset);
      RunLine("100 IRETURN");
      Do("SETPIN 5, 8: PIN(5) = 1: SETPIN 3, 6, 100: SETPIN 11, 3: PIN(0) = 1");
      EXPECT_EQ(IntPinMask, 1u << 3);
      Do(reset);
      for (int n = 1; n <= 20; n++) EXPECT_EQ(ExtCurrentConfig[n], EXT_NOT_CONFIG) << n;
      // Pin 0 is the exception: it returns to digital input, not to unconfigured.
      EXPECT_EQ(ExtCurrentConfig[0], EXT_DIG_IN);
      EXPECT_TRUE(IsInput(5));
      EXPECT_FALSE(Latch(5));
      EXPECT_FALSE(Latch(0));
      EXPECT_EQ(inttbl[3].intp, nullptr);
      EXPECT_EQ(IntPinMask, 0u);
      // Frequency measuring on pin 11 works by interrupt, so its enable bit has to drop too.
      EXPECT_FALSE(IEC0 & (1u << IRQ_INT1));
    }
  });
}

}  // namespace
