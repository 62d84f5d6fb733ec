// A 32 KB serial EEPROM of the common 24-series kind: two address bytes
// (the top bit ignored), writes of up to a 64-byte page that wrap within
// the page and take effect at the stop, then a 5 ms write cycle of machine
// time during which it does not answer; reads run on through the whole
// memory and wrap at its end. Its contents may be kept in a file of
// exactly 32768 bytes, written through at each write cycle; a missing file
// is made, filled with 0xFF as a new chip is; a file of any other size, or
// one that another EEPROM keeps already, is refused and left as it is.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include "Clock.h"
#include "I2cDevice.h"

class I2cEeprom : public I2cDevice {
 public:
  static constexpr int kSize = 32768;
  static constexpr int kPage = 64;
  static constexpr uint64_t kWriteCycle = 5 * COUNTS_PER_MS;

  explicit I2cEeprom(int address);
  ~I2cEeprom() override;
  // Keeps the contents in `path` from now on; false with the reason.
  bool UseFile(const std::string &path, std::string &error);
  uint8_t memory[kSize];

 private:
  Answer Address(uint8_t first) override;
  bool Written(uint8_t byte) override;
  int NextByte() override;
  void Started() override;
  void Stopped() override;

  FILE *file = nullptr;
  std::string path;
  dev_t fileDevice = 0;
  ino_t fileInode = 0;
  bool warned = false;
  uint16_t pointer = 0;
  int addressBytes = 0;       // of the two, received in this write
  uint8_t page[kPage];
  uint64_t pageDirty = 0;     // bit i: page[i] was written
  uint16_t pageBase = 0;
  uint64_t busyUntil = 0;
};
