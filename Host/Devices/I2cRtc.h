// A real-time clock chip of the common kind: registers 0 to 6 hold the
// seconds, minutes, hours (24-hour), day of the week (1 to 7), date, month
// and year (00 to 99, 2000 to 2099) in BCD; bit 7 of the seconds halts the
// clock; register 7 is the control register and 8 to 63 are RAM. A write
// sets the register pointer with its first byte, then writes from there;
// reads run on from the pointer; the pointer wraps from 63 to 0. The time
// registers are read as one snapshot taken at the read's address, and a
// time written takes effect at the stop. The clock is set from the PC's
// local time when the PC program powers the board, and runs on the
// machine's clock (battery-backed: a reset of the board does not set it).
#pragma once
#include <cstdint>
#include "I2cDevice.h"

class I2cRtc : public I2cDevice {
 public:
  explicit I2cRtc(int address);
  // The clock reads `secondsSince2000` (a local time, counted as if every
  // day had 86400 seconds) at the board time `at`.
  void Set(int64_t secondsSince2000, uint64_t at);
  int64_t Now() const;   // seconds since 2000-01-01 00:00:00 as the clock reads now
  void PowerUp() override;

 private:
  Answer Address(uint8_t first) override;
  bool Written(uint8_t byte) override;
  int NextByte() override;
  void Stopped() override;
  void Started() override;
  void Snapshot();
  void ApplyTime();

  uint8_t regs[64] = {};
  uint8_t pointer = 0;
  bool pointerNext = false;   // the next byte written sets the pointer
  bool timeWritten = false;
  bool secondsWritten = false;
  bool set = false;           // set from the PC's clock once
  int64_t base = 0;           // what the clock read at baseAt
  uint64_t baseAt = 0;
  bool halted = false;
  int weekdayOffset = 0;      // the day of the week as written, against the calendar's
};
