// Scan codes and frames of the PS/2 keyboard device. A frame is a start bit
// (0), eight data bits least significant first, odd parity and a stop bit
// (1); the keyboard sets each bit while the clock is high and the host reads
// it on the falling edge. Both lines are open collector: the keyboard pulls
// them low or lets the board's pull-ups raise them.
#include "Ps2Keyboard.h"
#include <cstring>
#include <deque>
#include <mutex>
#include "Board.h"
#include "Clock.h"
#include "Ports.h"
#include "TypedInput.h"

namespace {

// HID usage -> set 2 make code; 0x100 marks an extended (0xE0) key.
int SetTwo(int usage) {
  static const uint16_t table[0x68] = {
    0, 0, 0, 0,
    0x1C, 0x32, 0x21, 0x23, 0x24, 0x2B, 0x34, 0x33, 0x43, 0x3B, 0x42, 0x4B,   // a..l
    0x3A, 0x31, 0x44, 0x4D, 0x15, 0x2D, 0x1B, 0x2C, 0x3C, 0x2A, 0x1D, 0x22,   // m..x
    0x35, 0x1A,                                                               // y z
    0x16, 0x1E, 0x26, 0x25, 0x2E, 0x36, 0x3D, 0x3E, 0x46, 0x45,               // 1..0
    0x5A, 0x76, 0x66, 0x0D, 0x29, 0x4E, 0x55, 0x54, 0x5B, 0x5D, 0x5D, 0x4C,   // Enter .. ;
    0x52, 0x0E, 0x41, 0x49, 0x4A, 0x58,                                       // ' ` , . / Caps
    0x05, 0x06, 0x04, 0x0C, 0x03, 0x0B, 0x83, 0x0A, 0x01, 0x09, 0x78, 0x07,   // F1..F12
    0x17C, 0x7E, 0,                                                           // PrtSc, ScrLk, Pause
    0x170, 0x16C, 0x17D, 0x171, 0x169, 0x17A,                                 // Ins Home PgUp Del End PgDn
    0x174, 0x16B, 0x172, 0x175,                                               // Right Left Down Up
    0x77, 0x14A, 0x7C, 0x7B, 0x79, 0x15A,                                     // NumLk, keypad / * - + Enter
    0x69, 0x72, 0x7A, 0x6B, 0x73, 0x74, 0x6C, 0x75, 0x7D, 0x70, 0x71,         // keypad 1..9 0 .
    0x61,                                                                     // the key left of Z
  };
  static const uint16_t mods[8] = {0x14, 0x12, 0x11, 0x11F, 0x114, 0x59, 0x111, 0x127};
  if (usage >= 0 && usage < 0x65) return table[usage];
  if (usage >= 0xE0 && usage <= 0xE7) return mods[usage - 0xE0];
  return 0;
}

// Half a clock period at about 12.5 kHz, and the pause between bytes.
constexpr uint64_t kHalfBit = 40 * COUNTS_PER_US;
constexpr uint64_t kByteGap = 200 * COUNTS_PER_US;
constexpr uint64_t kPoll = COUNTS_PER_MS;

std::mutex queueLock;
std::deque<uint8_t> queued;      // filled by any thread, drained by the firmware thread
TypedInput toType(true);         // guarded by queueLock; line ends already made CR

// On the firmware thread only.
int frame = -1;                  // bits of the frame on the wire, -1 when idle
int bitIndex, phase;

PinDriver clockLine{"the PS/2 keyboard's clock", PORT_D, 6};
PinDriver dataLine{"the PS/2 keyboard's data", PORT_D, 7};

// Open collector: pull the line low, or let the board's pull-up raise it.
void Line(PinDriver &line, int level) { PinDrive(line, level ? PIN_FLOAT : 0); }

void Step(void *);

void Poll(void *) {
  if (frame < 0) {
    std::lock_guard<std::mutex> lock(queueLock);
    if (!queued.empty()) {
      uint8_t b = queued.front();
      queued.pop_front();
      int parity = 1;
      for (int i = 0; i < 8; i++) parity ^= b >> i & 1;
      frame = b << 1 | parity << 9 | 1 << 10;   // start bit 0 at bit 0
      bitIndex = 0;
      phase = 0;
      ClockSchedule(Step, nullptr, BoardNow() + kHalfBit / 2);
    }
  }
  ClockSchedule(Poll, nullptr, BoardNow() + kPoll);
}

// Each bit: data set with the clock high, clock low for half a period (the
// board samples), clock high again.
void Step(void *) {
  switch (phase) {
    case 0:
      Line(dataLine, frame >> bitIndex & 1);
      phase = 1;
      ClockSchedule(Step, nullptr, BoardNow() + kHalfBit / 2);
      return;
    case 1:
      Line(clockLine, 0);
      phase = 2;
      ClockSchedule(Step, nullptr, BoardNow() + kHalfBit);
      return;
    default:
      Line(clockLine, 1);
      phase = 0;
      if (++bitIndex < 11) {
        ClockSchedule(Step, nullptr, BoardNow() + kHalfBit / 2);
        return;
      }
      Line(dataLine, 1);
      frame = -1;
      ClockSchedule(Poll, nullptr, BoardNow() + kByteGap);
  }
}

}  // namespace

std::vector<uint8_t> Ps2ScanBytes(int usage, bool down) {
  int code = SetTwo(usage);
  std::vector<uint8_t> bytes;
  if (!code) return bytes;
  if (code & 0x100) bytes.push_back(0xE0);
  if (!down) bytes.push_back(0xF0);
  bytes.push_back(code & 0xFF);
  return bytes;
}

void Ps2KeyboardKey(int usage, bool down) {
  std::vector<uint8_t> bytes = Ps2ScanBytes(usage, down);
  if (bytes.empty()) return;
  {
    std::lock_guard<std::mutex> lock(queueLock);
    if (queued.size() > 4096) return;   // nobody is reading: drop rather than grow
    queued.insert(queued.end(), bytes.begin(), bytes.end());
  }
  BoardWake();
}

bool Ps2KeyFor(char c, int *usage, bool *shift) {
  static const char plain[] = "1234567890\r\x1b\b\t -=[]\\\0;'`,./";   // usages 0x1E..0x38
  static const char shifted[] = "!@#$%^&*()\0\0\0\0\0_+{}|\0:\"~<>?";
  *shift = false;
  if (c >= 'a' && c <= 'z') return *usage = 0x04 + (c - 'a'), true;
  if (c >= 'A' && c <= 'Z') return *usage = 0x04 + (c - 'A'), *shift = true;
  for (int i = 0; i < (int)sizeof plain - 1; i++) {
    if (c && plain[i] == c) return *usage = 0x1E + i, true;
    if (c && shifted[i] == c) return *usage = 0x1E + i, *shift = true;
  }
  return false;
}

void Ps2KeyboardType(const std::string &text) {
  std::string keys;   // CR, LF and CR LF each one Enter
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') continue;
    keys += text[i] == '\n' ? '\r' : text[i];
  }
  {
    std::lock_guard<std::mutex> lock(queueLock);
    toType.Add((const uint8_t *)keys.data(), keys.size());
  }
  BoardWake();
}

void Ps2KeyboardKeyWait(void) {
  std::string piece;
  {
    std::lock_guard<std::mutex> lock(queueLock);
    if (frame >= 0 || !queued.empty() || !toType.Ready()) return;
    piece = toType.TakePiece();
  }
  for (char c : piece) {
    int usage;
    bool shift;
    if (!Ps2KeyFor(c, &usage, &shift)) continue;
    if (shift) Ps2KeyboardKey(0xE1, true);
    Ps2KeyboardKey(usage, true);
    Ps2KeyboardKey(usage, false);
    if (shift) Ps2KeyboardKey(0xE1, false);
  }
}

void Ps2KeyboardPowerUp(void) {
  {
    std::lock_guard<std::mutex> lock(queueLock);
    toType.Clear();
  }
  frame = -1;
  Line(clockLine, 1);
  Line(dataLine, 1);
  ClockSchedule(Poll, nullptr, BoardNow() + kPoll);
}

bool Ps2KeyboardBusy(void) {
  std::lock_guard<std::mutex> lock(queueLock);
  return frame >= 0 || !queued.empty();
}

void Ps2KeyboardAttach(void) {
  BoardAtPowerUp(Ps2KeyboardPowerUp);
  BoardAtKeyWait(Ps2KeyboardKeyWait);
}
