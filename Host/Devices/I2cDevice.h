// A chip on the I2C bus (pins 12 and 13), as the PC program plugs it in:
// its own drivers on both lines, a 7-bit address, and the bus's pull-up
// resistors, which come with the first device on the bus. A device is
// reset at each power-up, and lets go of the bus when the board's I2C
// module is switched off (the time-out's reset), so a transfer cut short
// there never leaves a line held for good.
#pragma once
#include <string>
#include "I2cTarget.h"

// The wiring every party on the bus shares: the two pull-up resistors,
// there while anyone is plugged in.
void I2cPullUpsTake(void);
void I2cPullUpsGive(void);

struct I2cDeviceLines {
  std::string sdaName, sclName;
  I2cLines ownLines;
  explicit I2cDeviceLines(const std::string &what)
      : sdaName(what + " (SDA)"), sclName(what + " (SCL)"), ownLines(sdaName.c_str(), sclName.c_str()) {}
};

class I2cDevice : private I2cDeviceLines, public I2cTarget {
 public:
  I2cDevice(const std::string &what, int address);
  ~I2cDevice() override;
  const std::string name;
  const int address;
  void Attach();               // on the bus from now on
  virtual void PowerUp() {}    // the board was powered or reset

 protected:
  bool Mine(uint8_t first) const { return first >> 1 == address; }

 private:
  static void ModulePower(void *ctx, bool on);
  bool attached = false;
};

// "0x50": how the PC program writes an address.
std::string I2cHex(int address);
// "0x50" or "80": a number 0 to max as the I2C options and scripts write it.
bool I2cNumber(const std::string &text, long max, long &out);

// All devices plugged in, in the order they were: for the PC program's
// checks (one address, one device) and for each power-up.
int I2cDeviceCount(void);
I2cDevice *I2cDeviceAt(int i);
