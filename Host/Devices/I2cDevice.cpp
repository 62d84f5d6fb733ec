// The devices plugged into the bus, the pull-ups they bring, and what
// each of them hears from the board besides the bus: power-up and the
// module's switch-off.
#include "I2cDevice.h"
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include "Board.h"
#include "I2C1.h"

namespace {

std::vector<I2cDevice *> devices;
int pullUpUsers;
PinDriver sdaPullUp{"the I2C bus's pull-up on SDA", I2C_PORT, I2C_SDA_BIT};
PinDriver sclPullUp{"the I2C bus's pull-up on SCL", I2C_PORT, I2C_SCL_BIT};

void PowerUpAll() {
  for (I2cDevice *d : devices) {
    d->Idle();
    d->PowerUp();
  }
}

}  // namespace

// A pull-up resistor drives the line high but loses to anything pulling it
// low, which is what the wired-AND of the pins makes of a driver at 1.
void I2cPullUpsTake(void) {
  if (pullUpUsers++ > 0) return;
  PinDrive(sdaPullUp, 1);
  PinDrive(sclPullUp, 1);
}

void I2cPullUpsGive(void) {
  if (pullUpUsers == 0 || --pullUpUsers > 0) return;
  PinDetach(sdaPullUp);
  PinDetach(sclPullUp);
}

I2cDevice::I2cDevice(const std::string &what, int addr)
    : I2cDeviceLines(what), I2cTarget(ownLines), name(what), address(addr) {}

I2cDevice::~I2cDevice() {
  if (!attached) return;
  Leave();
  ownLines.Detach();
  for (size_t i = 0; i < devices.size(); i++)
    if (devices[i] == this) devices.erase(devices.begin() + (long)i);
  I2cPullUpsGive();
}

void I2cDevice::Attach() {
  if (attached) return;
  attached = true;
  I2cPullUpsTake();
  devices.push_back(this);
  BoardAtPowerUp(PowerUpAll);
  I2c1WatchPower(ModulePower, nullptr);
  Join();
}

void I2cDevice::ModulePower(void *, bool on) {
  if (on) return;
  for (I2cDevice *d : devices) d->Idle();
}

std::string I2cHex(int address) {
  char text[8];
  snprintf(text, sizeof text, "0x%02X", address & 0x3FF);
  return text;
}

bool I2cNumber(const std::string &text, long max, long &out) {
  if (text.empty()) return false;
  char *end;
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  out = strtol(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  return !*end && isxdigit((unsigned char)text[hex ? 2 : 0]) && out >= 0 && out <= max;
}

int I2cDeviceCount(void) { return (int)devices.size(); }
I2cDevice *I2cDeviceAt(int i) { return devices[(size_t)i]; }
