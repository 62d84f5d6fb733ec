// A device for time-out tests: once addressed it acknowledges and then
// holds SCL low, and lets go only when the board's I2C module is switched
// off or reset (which every device on the bus hears, I2cDevice.h).
#pragma once
#include "I2cDevice.h"

class I2cStretch : public I2cDevice {
 public:
  explicit I2cStretch(int address) : I2cDevice("the stretcher at " + I2cHex(address), address) {}

 private:
  Answer Address(uint8_t first) override {
    if (!Mine(first)) return NACK;
    return first & 1 ? TRANSMIT : RECEIVE;
  }
  void ByteEnd(bool, bool) override { HoldScl(); }
  int NextByte() override { return -1; }   // and never a byte to send: held
};
