// The lines on the chip's pins: the port's output, pull-ups and any number
// of outside drivers folded into one level and one voltage; modules of the
// chip taking pins; watchers; change notice and the external interrupts.
#include <gtest/gtest.h>
#include <deque>
#include <vector>
#include "Board.h"
#include "OnBoard.h"
#include "Ports.h"

namespace {

// RB4 has a change-notice pull-up (CN6) and an open-drain control.
constexpr int kBit = 4;
constexpr uint32_t kMask = 1u << kBit;

struct LineCase {
  const char *what;
  bool output, latch, openDrain, pullUp;
  std::vector<double> drivers;   // one per driver: 0 or 1 drives, -1 floats, else volts
  int level;
  double volts;
};

TEST(Pins, EveryDriverOfALineCounts) {
  const LineCase cases[] = {
      {"an input nobody drives", false, false, false, false, {}, 0, 0.0},
      {"an input pulled up", false, false, false, true, {}, 1, PIN_VDD},
      {"the port driving high", true, true, false, false, {}, 1, PIN_VDD},
      {"the port driving low against the pull-up", true, false, false, true, {}, 0, 0.0},
      {"an open drain let go, nothing pulling", true, true, true, false, {}, 0, 0.0},
      {"an open drain let go, pulled up", true, true, true, true, {}, 1, PIN_VDD},
      {"an open drain let go, a device driving high", true, true, true, false, {1}, 1, PIN_VDD},
      {"an open drain low, a device driving high", true, false, true, false, {1}, 0, 0.0},
      {"wired-AND: one pulls low, one floats", false, false, false, true, {0, -1}, 0, 0.0},
      {"wired-AND: both float, pulled up", false, false, false, true, {-1, -1}, 1, PIN_VDD},
      {"a push-pull fight goes to the low side", true, true, false, false, {0}, 0, 0.0},
      {"a device driving high", false, false, false, false, {1}, 1, PIN_VDD},
      {"a voltage below the threshold, pulled up", false, false, false, true, {1.2}, 0, 1.2},
      {"a voltage above the threshold", false, false, false, false, {2.0}, 1, 2.0},
      {"the lowest of two voltages", false, false, false, false, {2.5, 0.9}, 0, 0.9},
      {"the port's low output against a voltage", true, false, false, false, {2.0}, 0, 0.0},
      {"a voltage out of range is clamped", false, false, false, false, {5.0}, 1, PIN_VDD},
  };
  for (const LineCase &c : cases) {
    OnBoard([&] {
      AD1PCFG = 0xFFFF;   // every pin digital, as start-up leaves them
      if (c.output) TRISBCLR = kMask;
      if (c.latch) LATBSET = kMask;
      if (c.openDrain) ODCBSET = kMask;
      if (c.pullUp) CNPUESET = 1u << 6;
      std::deque<PinDriver> drivers;
      for (double d : c.drivers) {
        PinDriver &driver = drivers.emplace_back("a test driver", PORT_B, kBit);
        if (d == 0 || d == 1 || d == -1) PinDrive(driver, (int)d);
        else PinDriveVolts(driver, d);
      }
      EXPECT_EQ(PinLevel(PORT_B, kBit), c.level) << c.what;
      EXPECT_EQ((PORTB & kMask) != 0, c.level == 1) << c.what;
      EXPECT_NEAR(PinVoltage(PORT_B, kBit), c.volts, 1e-9) << c.what;
      for (PinDriver &d : drivers) PinDetach(d);
    });
  }
}

struct Heard {
  std::string pin;
  double value;   // held: 0, 1 or PIN_FLOAT; volts
  bool operator==(const Heard &) const = default;
};
std::vector<Heard> g_held, g_volts;
void RecordHeld(void *, int port, int bit, int held) { g_held.push_back({PinName(port, bit), (double)held}); }
void RecordVolts(void *, int port, int bit, double v) { g_volts.push_back({PinName(port, bit), v}); }

// What a level alone does not show: whether anything holds a line low, and
// a voltage moving below the threshold. An analog pin reads 0 in PORTB.
TEST(Pins, HeldAndVoltsWatchersAndAnalogPins) {
  OnBoard([] {
    AD1PCFG = 0xFFFF;
    g_held.clear();
    g_volts.clear();
    PinWatchHeld(RecordHeld, nullptr);
    PinWatchVolts(RecordVolts, nullptr);
    PinDriver source{"a test source", PORT_B, 5};
    EXPECT_EQ(PinHeld(PORT_B, 4), PIN_FLOAT);
    TRISBCLR = 1u << 4;            // RB4 driven low: held, same level
    EXPECT_EQ(PinHeld(PORT_B, 4), 0);
    PinDriveVolts(source, 1.2);    // RB5: a voltage under the threshold
    PinDriveVolts(source, 1.4);
    PinDriveVolts(source, 2.0);    // now high
    EXPECT_EQ(PinLevel(PORT_B, 5), 1);
    EXPECT_TRUE(PORTB & (1u << 5));
    AD1PCFGCLR = 1u << 5;          // the ADC's now
    EXPECT_FALSE(PORTB & (1u << 5));
    EXPECT_EQ(PinLevel(PORT_B, 5), 1);
    PinDetach(source);
    PinUnwatchHeld(RecordHeld, nullptr);
    PinUnwatchVolts(RecordVolts, nullptr);
    EXPECT_EQ(g_held, (std::vector<Heard>{{"RB4", 0}, {"RB5", 0}, {"RB5", 1}, {"RB5", PIN_FLOAT}}));
    EXPECT_EQ(g_volts, (std::vector<Heard>{{"RB5", 1.2}, {"RB5", 1.4}, {"RB5", 2.0}, {"RB5", 0}}));
  });
}

TEST(Pins, LevelsFromLatchPullUpsAndTheBoardsWiring) {
  OnBoard([] {
    TRISDCLR = 1u << 1;
    LATDSET = 1u << 1;
    EXPECT_EQ(PinLevel(PORT_D, 1), 1);
    EXPECT_TRUE(PORTD & (1u << 1));
    // RC14 open with its pull-up on: high (VGA); an input nobody drives: low.
    CNPUESET = 1u << 0;
    EXPECT_TRUE(PORTC & (1u << 14));
    EXPECT_FALSE(PORTC & (1u << 13));
    // The card socket: a card in pulls RD4 low.
    EXPECT_FALSE(PORTD & (1u << 4));
  });
  BoardOptions o;
  o.composite = true;
  o.card_present = false;
  OnBoard(
      [] {
        CNPUESET = 1u << 0;
        EXPECT_FALSE(PORTC & (1u << 14));   // tied low: composite
        EXPECT_TRUE(PORTD & (1u << 4));     // no card
      },
      o);
}

TEST(Pins, ExternalInterruptOnTheChosenEdgeAndChangeNotice) {
  OnBoard([] {
    PinDriver int1{"a test signal", PORT_D, 8}, clock{"a test clock", PORT_D, 6};
    INTCONSET = 1u << 1;   // INT1 (RD8) on the rising edge
    PinDrive(int1, 0);
    IFS0CLR = 1u << IRQ_INT1;
    PinDrive(int1, 1);
    EXPECT_TRUE(IFS0 & (1u << IRQ_INT1));
    IFS0CLR = 1u << IRQ_INT1;
    PinDrive(int1, 0);
    EXPECT_FALSE(IFS0 & (1u << IRQ_INT1));   // falling: not this edge
    // Change notice on CN15 (RD6), either edge, only when enabled and on.
    CNCON = CNCON_ON;
    PinDrive(clock, 1);
    EXPECT_FALSE(IFS1 & 1u);
    CNENSET = 1u << 15;
    PinDrive(clock, 0);
    EXPECT_TRUE(IFS1 & 1u);
    PinDetach(clock);
    PinDetach(int1);
  });
}

struct Change {
  uint64_t at;
  std::string pin;
  int level;
  bool operator==(const Change &) const = default;
};
std::vector<Change> g_changes;

void Record(void *, int port, int bit, int level) { g_changes.push_back({BoardNow(), PinName(port, bit), level}); }

// An echo on RE3 of every change on RE2: a device answering its input.
PinDriver g_echo{"a test echo", PORT_E, 3};
void Echo(void *, int port, int bit, int level) {
  if (port == PORT_E && bit == 2) PinDrive(g_echo, level);
}

int g_runs;

TEST(Pins, WatchersHearEveryChangeOnceInOrder) {
  PinWatch(Record, nullptr);
  PinWatch(Record, nullptr);   // once is enough
  PinWatch(Echo, nullptr);
  g_runs = 0;
  OnBoard([] {
    if (g_runs++) return;      // after the reset
    g_changes.clear();
    uint64_t t0 = BoardNow(), t1 = t0 + 5 * COUNTS_PER_US;
    PinDriver source{"a test source", PORT_E, 2};
    PinDrive(source, 1);
    PinDrive(source, 1);       // no change, nothing to hear
    AdvanceUs(5);
    TRISECLR = 1u << 7;        // the port's own output counts too: RE7 low, as it was,
    LATESET = 1u << 7;         // then high
    PinDetach(source);
    std::vector<Change> want = {
        {t0, "RE2", 1}, {t0, "RE3", 1},   // the echo is heard after what caused it
        {t1, "RE7", 1}, {t1, "RE2", 0}, {t1, "RE3", 0},
    };
    EXPECT_EQ(g_changes, want);
    g_changes.clear();
    PinDetach(g_echo);
    SoftReset();
  });
  // The reset made RE7 an input again: low, and the watchers heard it.
  EXPECT_EQ(g_changes, (std::vector<Change>{{g_changes.empty() ? 0 : g_changes[0].at, "RE7", 0}}));
  PinUnwatch(Record, nullptr);
  PinUnwatch(Echo, nullptr);
}

PinDriver g_oc2{"OC2", PORT_D, 1, true};

TEST(Pins, AChipModuleTakesThePinFromItsPort) {
  g_runs = 0;
  OnBoard([] {
    TRISDCLR = 1u << 1;   // an output, latch low
    if (g_runs++) {
      EXPECT_EQ(PinLevel(PORT_D, 1), 0);     // the reset took the pin from the module
      return;
    }
    PinDriver device{"a test device", PORT_D, 1};
    PinDrive(g_oc2, 1);
    EXPECT_EQ(PinLevel(PORT_D, 1), 1);       // the module's output, not the latch's
    PinDrive(g_oc2, PIN_FLOAT);
    EXPECT_EQ(PinLevel(PORT_D, 1), 1);       // an open drain let go
    PinDrive(device, 0);
    EXPECT_EQ(PinLevel(PORT_D, 1), 0);       // ... that a device can pull low
    PinDetach(device);
    PinDetach(g_oc2);
    EXPECT_EQ(PinLevel(PORT_D, 1), 0);       // the latch has it back
    PinDrive(g_oc2, 1);
    EXPECT_EQ(PinLevel(PORT_D, 1), 1);
    SoftReset();
  });
}

void TwoModulesOnOnePin() {
  PinDriver a{"OC2", PORT_D, 1, true}, b{"I2C1", PORT_D, 1, true};
  PinDrive(a, 0);
  PinDrive(b, 0);
}

void APinThatIsNotThere() {
  PinDriver d{"a stray wire", PORT_C, 3};
  PinDrive(d, 0);
}

TEST(PinsDeathTest, WiringFaultsStopWithTheirNames) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(TwoModulesOnOnePin(), "RD1 is taken by both OC2 and I2C1");
  EXPECT_DEATH(APinThatIsNotThere(), "a stray wire is wired to a pin the chip does not have");
}

}  // namespace
