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

TEST(Ps2Device, KeysForText) {
  struct { char c; int usage; bool shift; } cases[] = {
      {'a', 0x04, false}, {'Z', 0x1D, true}, {'1', 0x1E, false}, {'0', 0x27, false}, {'!', 0x1E, true},
      {')', 0x27, true},  {'\r', 0x28, false}, {' ', 0x2C, false}, {'\\', 0x31, false}, {'|', 0x31, true},
      {'"', 0x34, true},  {'~', 0x35, true},  {'?', 0x38, true},  {'\b', 0x2A, false}};
  for (auto &k : cases) {
    int usage = 0;
    bool shift = !k.shift;
    EXPECT_TRUE(Ps2KeyFor(k.c, &usage, &shift)) << k.c;
    EXPECT_EQ(usage, k.usage) << k.c;
    EXPECT_EQ(shift, k.shift) << k.c;
  }
  int usage;
  bool shift;
  for (char c : {'\0', '\x80', '\x01'}) EXPECT_FALSE(Ps2KeyFor(c, &usage, &shift)) << (int)c;
}

TEST(Ps2Device, PastedTextIsTypedALineAtATimeWhenAKeyIsAwaited) {
  OnBoard([] {
    INTCONSET = INTCON_MVEC;
    EnableInterrupts();
    initKeyboard();
    InpQueueHead = 0;
    InpQueueTail = 0;
    Ps2KeyboardPowerUp();
    BoardAtKeyWait(Ps2KeyboardKeyWait);   // as plugging it in does (later boards find nothing to type)
    Ps2KeyboardType("Print \"A\"\r\n10 a=1\n" + std::string(300, 'x'));
    // The machine, waiting for a key with nothing to read.
    auto awaited = [] {
      BoardKeyWait();
      AdvanceMs(2);
      BoardKeyWait();
      AdvanceMs(2000);   // ample for a line of keys
      return Queued();
    };
    EXPECT_EQ(awaited(), "Print \"A\"\r");
    AdvanceMs(100);
    EXPECT_EQ(Queued(), "");   // nobody asked for the next line
    EXPECT_EQ(awaited(), "10 a=1\r");
    EXPECT_EQ(awaited(), std::string(255, 'x'));
    EXPECT_EQ(awaited(), std::string(45, 'x'));
    Ps2KeyboardType("lost\n");
    Ps2KeyboardPowerUp();   // a reset drops the rest
    EXPECT_EQ(awaited(), "");
  });
}
