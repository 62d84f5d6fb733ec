// The devices on the connector: generators and scripts at their exact
// times (a reset of the chip does not disturb them), jumpers that pass on
// what holds a line, and the pin panel's clicks.
#include <gtest/gtest.h>
#include <vector>
#include "Connector.h"
#include "PinPanel.h"
#include "PinSignals.h"
#include "Wires.h"
#include "platform/OnBoard.h"

namespace {

struct Seen {
  uint64_t at;
  int pin;
  double value;
  bool operator==(const Seen &) const = default;
};
std::vector<Seen> g_levels, g_volts;
uint64_t g_t0;

int PinOf(int port, int bit) {
  for (int n = 1; n < CONNECTOR_PINS; n++)
    if (kConnector[n].port == port && kConnector[n].bit == bit) return n;
  return -1;
}
void Level(void *, int port, int bit, int level) {
  if (PinOf(port, bit) > 0) g_levels.push_back({BoardNow() - g_t0, PinOf(port, bit), (double)level});
}
void Volts(void *, int port, int bit, double v) {
  if (PinOf(port, bit) > 0) g_volts.push_back({BoardNow() - g_t0, PinOf(port, bit), v});
}

void Listen() {
  g_levels.clear();
  g_volts.clear();
  PinWatch(Level, nullptr);
  PinWatchVolts(Volts, nullptr);
}
void StopListening() {
  PinUnwatch(Level, nullptr);
  PinUnwatchVolts(Volts, nullptr);
}

constexpr uint64_t kUs = COUNTS_PER_US, kMs = COUNTS_PER_MS;

TEST(PinSignals, ASquareWaveKeepsItsPhaseThroughAReset) {
  PinSetting wave{11, {PinValue::Square, 0, 1000, 25}};
  PinSignalsAttach({wave}, {});
  int runs = 0;
  g_t0 = 0;
  OnBoard([&] {
    if (runs++ == 0) {
      g_t0 = BoardNow();   // the wave rose at power-up
      Listen();
      AdvanceUs(1500);
      SoftReset();
    }
    AdvanceUs(1500);
    StopListening();
  });
  std::vector<Seen> want = {{250 * kUs, 11, 0}, {1000 * kUs, 11, 1}, {1250 * kUs, 11, 0},
                            {2000 * kUs, 11, 1}, {2250 * kUs, 11, 0}, {3000 * kUs, 11, 1}};
  EXPECT_EQ(g_levels, want);
  EXPECT_EQ(PinLevel(kConnector[11].port, kConnector[11].bit), 0);   // gone with the power
}

TEST(PinSignals, AScriptOnTheMachinesClock) {
  std::vector<StimulusLine> script;
  std::string error;
  ASSERT_TRUE(ParseStimulusText("1ms 3 high\n+2ms 3 1.0v\n5ms 3 open\n5ms 4 2.5v\n", "s", script, error));
  PinSignalsAttach({{3, {PinValue::Low}}}, script);
  OnBoard([] {
    g_t0 = BoardNow();
    Listen();
    AdvanceMs(10);
    StopListening();
  });
  std::vector<Seen> levels = {{1 * kMs, 3, 1}, {3 * kMs, 3, 0}, {5 * kMs, 4, 1}};
  std::vector<Seen> volts = {{1 * kMs, 3, 3.3}, {3 * kMs, 3, 1.0}, {5 * kMs, 3, 0}, {5 * kMs, 4, 2.5}};
  EXPECT_EQ(g_levels, levels);
  EXPECT_EQ(g_volts, volts);
}

TEST(Wires, PassOnWhatHoldsALineAlongAChain) {
  std::string error;
  ASSERT_TRUE(WiresCheck({{8, 3}, {3, 5}}, error)) << error;
  WiresAttach({{8, 3}, {3, 5}});
  OnBoard([] {
    ConnectorPin p8 = kConnector[8], p3 = kConnector[3], p5 = kConnector[5];
    AD1PCFG = 0xFFFF;
    EXPECT_EQ(PinHeld(p5.port, p5.bit), PIN_FLOAT);
    TRISBCLR = 1u << p8.bit;   // pin 8 drives low: now the wires hold low
    EXPECT_EQ(PinHeld(p3.port, p3.bit), 0);
    EXPECT_EQ(PinHeld(p5.port, p5.bit), 0);
    LATBSET = 1u << p8.bit;
    EXPECT_EQ(PinLevel(p5.port, p5.bit), 1);
    TRISBSET = 1u << p8.bit;   // an input again: nothing holds the chain
    EXPECT_EQ(PinHeld(p5.port, p5.bit), PIN_FLOAT);
  });
  ASSERT_FALSE(WiresCheck({{1, 2}, {2, 6}, {6, 1}}, error));
  EXPECT_EQ(error, "the wire 1-2 closes a loop of wires");
  // Pin 0 is driven on one line and read on another: no loop.
  EXPECT_TRUE(WiresCheck({{0, 5}, {5, 0}}, error));
  WiresAttach({{0, 5}, {5, 0}});
  OnBoard([] {
    TRISFCLR = 1u;
    LATFSET = 1u;   // RF0 high, through pin 5, to RC13
    EXPECT_EQ(PinLevel(PORT_C, 13), 1);
  });
}

TEST(PinPanel, ShowsEachPinAndAClickTogglesAnInput) {
  PinPanelAttach();
  OnBoard([] {
    AD1PCFG = 0xFFFF & ~(1u << kConnector[1].bit);   // pin 1 analog
    TRISBCLR = 1u << kConnector[8].bit;               // pin 8 an output
    TRISECLR = 1u << kConnector[15].bit;              // pin 15 open drain
    ODCESET = 1u << kConnector[15].bit;
    IEC0SET = 1u << IRQ_INT1;                         // pin 11 measuring
    AdvanceMs(10);
    EXPECT_EQ(PinPanelRead(1).mode, PinMode::Analog);
    EXPECT_EQ(PinPanelRead(3).mode, PinMode::In);
    EXPECT_EQ(PinPanelRead(8).mode, PinMode::Out);
    EXPECT_EQ(PinPanelRead(15).mode, PinMode::OpenDrain);
    EXPECT_EQ(PinPanelRead(11).mode, PinMode::Edge);
    EXPECT_STREQ(PinModeLabel(PinPanelRead(15).mode), "OC");
    EXPECT_EQ(PinPanelRead(3).level, 0);
    PinPanelClick(3);
    PinPanelClick(8);   // an output: the board drives it, a click does nothing
    AdvanceMs(10);
    EXPECT_EQ(PinPanelRead(3).level, 1);
    EXPECT_EQ(PinPanelRead(8).level, 0);
    PinPanelClick(3);
    AdvanceMs(10);
    EXPECT_EQ(PinPanelRead(3).level, 0);
  });
}

}  // namespace
