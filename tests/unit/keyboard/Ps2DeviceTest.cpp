// The PS/2 keyboard device on the board: PC keys become set 2 scan codes,
// clocked as frames that the firmware's decoder turns into characters.
#include <gtest/gtest.h>
#include <string>
#include "Chip.h"
#include "Interrupts.h"
#include "platform/OnBoard.h"
#include "Ondravel.h"
#include "Ports.h"
#include "Ps2Keyboard.h"

namespace {

std::string Bytes(int usage, bool down) {
  std::string s;
  for (uint8_t b : Ps2ScanBytes(usage, down)) s += (char)b;
  return s;
}

std::string Queued() {
  std::string s;
  while (InpQueueTail != InpQueueHead) {
    s += (char)InpQueue[InpQueueTail];
    InpQueueTail = (InpQueueTail + 1) % INP_QUEUE_SIZE;
  }
  return s;
}

}  // namespace

TEST(Ps2Device, ScanCodes) {
  EXPECT_EQ(Bytes(0x04, true), "\x1c");                  // a
  EXPECT_EQ(Bytes(0x04, false), "\xf0\x1c");
  EXPECT_EQ(Bytes(0x52, true), "\xe0\x75");              // Up
  EXPECT_EQ(Bytes(0x52, false), "\xe0\xf0\x75");
  EXPECT_EQ(Bytes(0x40, true), "\x83");                  // F7
  EXPECT_EQ(Bytes(0xE4, false), "\xe0\xf0\x14");         // right Ctrl
  EXPECT_EQ(Bytes(0xE5, true), "\x59");                  // right Shift
  EXPECT_EQ(Bytes(0x58, true), "\xe0\x5a");              // keypad Enter
  EXPECT_EQ(Bytes(0x48, true), "");                      // Pause: not sent
  EXPECT_EQ(Bytes(0x200, true), "");
}

TEST(Ps2Device, KeysReachTheInputQueueThroughFrames) {
  OnBoard([] {
    INTCONSET = INTCON_MVEC;
    EnableInterrupts();
    initKeyboard();
    InpQueueHead = 0;
    InpQueueTail = 0;
    Ps2KeyboardPowerUp();
    Ps2KeyboardKey(0x04, true);                        // a
    Ps2KeyboardKey(0x04, false);
    Ps2KeyboardKey(0xE1, true);                        // Shift + 1
    Ps2KeyboardKey(0x1E, true);
    Ps2KeyboardKey(0x1E, false);
    Ps2KeyboardKey(0xE1, false);
    Ps2KeyboardKey(0x52, true);                        // Up arrow
    Ps2KeyboardKey(0x52, false);
    // 11 bytes of 11 bits at 12.5 kHz with gaps: about 12 ms
    AdvanceMs(2);
    std::string early = Queued();
    EXPECT_EQ(early, "a");
    AdvanceMs(30);
    EXPECT_EQ(early + Queued(), "a!8");
    EXPECT_FALSE(Ps2KeyboardBusy());
    EXPECT_EQ(PinLevel(PORT_D, 6), 1);                 // the lines idle high
    EXPECT_EQ(PinLevel(PORT_D, 7), 1);
  });
}
