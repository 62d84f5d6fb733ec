// Runs a test body as the board's firmware, on the manual clock, so it can
// program registers, move time by exact amounts and see the handlers run.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include "Board.h"
#include "Chip.h"
#include "Clock.h"
#include "Hal.h"
#include "Interrupts.h"

// The PC end of the USB cable for a test: bytes to type, bytes received.
struct TestUsbPort : UsbHostPort {
  std::string toDevice, fromDevice;
  int waits = 0;
  int ReadByte() override {
    if (toDevice.empty()) return -1;
    int b = (unsigned char)toDevice[0];
    toDevice.erase(0, 1);
    return b;
  }
  void Write(const uint8_t *d, size_t n) override { fromDevice.append((const char *)d, n); }
  bool HasInput() override { return !toDevice.empty(); }
  void DeviceWaitsForKey() override { waits++; }
};

// Types its lines, each with Enter, one per wait for a key with nothing
// left to read; then switches the machine off.
struct ScriptPort : TestUsbPort {
  std::vector<std::string> lines;
  void DeviceWaitsForKey() override {
    if (!toDevice.empty()) return;
    if (lines.empty()) {
      BoardSwitchOff();
      return;
    }
    toDevice = lines.front() + "\r";
    lines.erase(lines.begin());
  }
};

inline std::function<void()> g_on_board_body;

// Powers a board with the given options (manual clock) and runs body as its
// firmware; returns when body returns.
inline void OnBoard(std::function<void()> body, BoardOptions opts = {}) {
  opts.clock = ClockMode::Manual;
  g_on_board_body = std::move(body);
  BoardRun(opts, [] { g_on_board_body(); });
}

inline void AdvanceMs(uint64_t ms) { BoardAdvance(ms * COUNTS_PER_MS); }
inline void AdvanceUs(uint64_t us) { BoardAdvance(us * COUNTS_PER_US); }

// Start-up's clock set-up: the peripheral bus at the system clock (reset
// leaves it at half), through the unlock sequence.
inline void BusAtSystemClock() {
  SYSKEY = SYSKEY_UNLOCK1;
  SYSKEY = SYSKEY_UNLOCK2;
  OSCCONCLR = OSCCON_PBDIV_MASK;
  SYSKEY = 0;
}

// ... then multi-vector interrupts on, as start-up leaves them for the tick.
inline void ClockAndInterrupts() {
  BusAtSystemClock();
  INTCONSET = INTCON_MVEC;
  EnableInterrupts();
}
