// The PS/2 decoder fed real frames on its clock and data pins: framing
// errors, modifiers, extended keys, Ctrl-C, and the characters it queues.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Ondravel.h"
#include "Chip.h"
#include "Interrupts.h"
#include "Ports.h"
#include "RegisterBus.h"

extern int PS2State;
void CNInterrupt(void);

namespace {

// The keyboard's two lines, driven by the test.
PinDriver clockLine{"the test's PS/2 clock", PORT_D, 6};
PinDriver dataLine{"the test's PS/2 data", PORT_D, 7};

struct Keyboard : ::testing::Test {
  void SetUp() override {
    SfrResetAll();
    PeripheralsReset();
    initKeyboard();
    InpQueueHead = 0;
    InpQueueTail = 0;
    OVAbort = 0;
    FileXfr = 0;
  }
  void TearDown() override {
    PinDetach(clockLine);
    PinDetach(dataLine);
  }
  // One clock pulse with the data line at d; the interrupt runs on both edges.
  static void Bit(int d) {
    PinDrive(dataLine, d);
    PinDrive(clockLine, 0);
    CNInterrupt();
    PinDrive(clockLine, 1);
    CNInterrupt();
  }
  static void Frame(int byte, int parityFlip = 0, int stop = 1) {
    int ones = 0;
    Bit(0);
    for (int i = 0; i < 8; i++) {
      Bit(byte >> i & 1);
      ones += byte >> i & 1;
    }
    Bit(((ones & 1) ^ 1) ^ parityFlip);
    Bit(stop);
  }
  static void Bytes(std::initializer_list<int> bytes) {
    for (int b : bytes) Frame(b);
  }
  static std::string Queue() {
    std::string s;
    for (int i = InpQueueTail; i != InpQueueHead; i = (i + 1) % INP_QUEUE_SIZE) s += (char)InpQueue[i];
    return s;
  }
};

TEST_F(Keyboard, ClockFallRaisesTheChangeNotice) {
  EXPECT_EQ(PinLevel(PORT_D, 6), 1);           // pulled up
  EXPECT_EQ(PinLevel(PORT_D, 7), 1);
  PinDrive(dataLine, 0);
  EXPECT_FALSE(IrqFlag(IRQ_CN));               // data changes are not watched
  PinDrive(clockLine, 0);
  EXPECT_TRUE(IrqFlag(IRQ_CN));
  EXPECT_TRUE(IrqEnabled(IRQ_CN));
  CNInterrupt();
  EXPECT_FALSE(IrqFlag(IRQ_CN));
  EXPECT_EQ((IPC6 >> IPC_PRIORITY_POS(VEC_CN)) & 7, 3u);
}

TEST_F(Keyboard, FramingErrorsAreDroppedAndTheNextFrameIsRead) {
  Frame(0x1C, 1);                              // wrong parity
  EXPECT_EQ(Queue(), "");
  EXPECT_EQ(PS2State, 0);
  Frame(0x1C, 0, 0);                           // stop bit 0
  EXPECT_EQ(Queue(), "");
  Bit(1); Bit(1);                              // idle highs before a start bit are ignored
  Frame(0x1C);
  EXPECT_EQ(Queue(), "a");
}

TEST_F(Keyboard, Characters) {
  struct { std::vector<int> codes; std::string chars; } cases[] = {
    {{0x1C, 0xF0, 0x1C}, "a"},
    {{0x12, 0x1C, 0xF0, 0x1C, 0xF0, 0x12, 0x1C}, "Aa"},          // left Shift
    {{0x59, 0x16, 0xF0, 0x59, 0x16}, "!1"},                      // right Shift
    {{0x58, 0xF0, 0x58, 0x1C, 0x16, 0x4E}, "A1-"},               // Caps Lock: letters only
    {{0x58, 0x12, 0x1C, 0x16}, "A!"},                            // Caps Lock and Shift
    {{0x58, 0x58, 0x1C}, "a"},                                   // a repeated make toggles back
    {{0x14, 0x54}, "\x1b"},                                      // Ctrl + [
    {{0x14, 0x1C, 0xF0, 0x14, 0x1C}, "\x01" "a"},
    {{0xE0, 0x75, 0xE0, 0xF0, 0x75}, "8"},                       // Up arrow
    {{0xE0, 0x6B, 0xE0, 0x74, 0xE0, 0x71, 0xE0, 0x5A, 0xE0, 0x4A}, "46.\r/"},
    {{0x05, 0x03, 0x83, 0x07, 0x66, 0x76, 0x0D, 0x29, 0x5A}, "\x0e\x12\x12\x19\b\x1b\t \r"},
    {{0x11, 0x77, 0x7E, 0xE0, 0x11, 0x61}, ""},                  // Alt, locks, right Alt, no key
    {{0xF0, 0x12, 0x1C}, "a"},                                   // release of an unseen Shift
    {{0x70, 0x79, 0x7C, 0x7B, 0x12, 0x69}, "0+*-1"},             // keypad ignores Shift
    {{0x12, 0x52, 0x4C, 0x5D, 0x0E}, "\":|~"},
  };
  for (auto &c : cases) {
    SetUp();
    for (int b : c.codes) Frame(b);
    EXPECT_EQ(Queue(), c.chars) << "first code " << std::hex << c.codes[0];
  }
}

TEST_F(Keyboard, CtrlCAbortsAndEmptiesTheQueue) {
  for (bool shift : {false, true}) {
    SetUp();
    Bytes({0x1C, 0x32});
    if (shift) Frame(0x12);
    Bytes({0x14, 0x21});
    EXPECT_EQ(OVAbort, 1);
    EXPECT_EQ(InpQueueHead, 0);
    EXPECT_EQ(InpQueueTail, 0);
  }
  SetUp();
  FileXfr = 1;                                  // a transfer owns the console
  Bytes({0x1C, 0x14, 0x21});
  EXPECT_EQ(Queue(), "");
  EXPECT_EQ(OVAbort, 1);
}

TEST_F(Keyboard, AKeyStopsTheSignOnReplay) {
  PrintSignonToUSB = 1;
  Frame(0x12);                                  // a modifier is not a key
  EXPECT_EQ(PrintSignonToUSB, 1);
  Frame(0x1C);
  EXPECT_EQ(PrintSignonToUSB, 0);
}

TEST_F(Keyboard, AFullQueueDropsNewKeys) {
  for (int i = 0; i < 300; i++) Frame(0x1C);
  EXPECT_EQ(Queue().size(), (size_t)INP_QUEUE_SIZE - 1);
}

}  // namespace
