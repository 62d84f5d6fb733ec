// The devices live for the whole run of the PC program; the remote master
// starts its script at each power-up and reports at switch-off.
#include "I2cPlugs.h"
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include "Board.h"
#include "I2cEeprom.h"
#include "I2cRemoteMaster.h"
#include "I2cRtc.h"
#include "I2cStretch.h"

namespace {

// Turns each option's text into a device on the bus and, when a script is named, adds the master
// that runs it. Plug checks a text in full before it builds anything, attaches the device and then
// stores it in `plugged`, which owns it. The first error ends the work with its reason, and
// devices plugged in before it stay. The board's two hooks reach the master through `remote`.
constexpr size_t kMaxDevices = 12;   // the bus's listeners have room for these, the module and a master
std::vector<std::unique_ptr<I2cDevice>> plugged;
std::unique_ptr<I2cRemoteMaster> remote;

void RemotePowerUp() { remote->PowerUp(); }
void RemoteSwitchedOff() { remote->SwitchedOff(); }

bool Plug(const std::string &spec, std::string &error) {
  // For eeprom@0x50=ee.bin, at is 6 and eq is 11: the kind is the first 6 characters, the address
  // the 4 between the signs, the file the rest.
  size_t at = spec.find('@'), eq = spec.find('=');
  std::string kind = spec.substr(0, at);
  std::string addressText = at == std::string::npos ? "" : spec.substr(at + 1, eq == std::string::npos ? eq : eq - at - 1);
  std::string file = eq == std::string::npos ? "" : spec.substr(eq + 1);
  long number;
  // LONG_MAX lets a well-formed number such as 200 through, so that the range check below gives it
  // the more exact message.
  if (at == std::string::npos || eq < at || (kind != "eeprom" && kind != "rtc" && kind != "stretch") ||
      !I2cNumber(addressText, LONG_MAX, number)) {
    error = "--i2c needs DEVICE@ADDRESS[=FILE], DEVICE eeprom, rtc or stretch, such as eeprom@0x50=ee.bin; not " + spec;
    return false;
  }
  if (number < 0x08 || number > 0x77) {
    error = "--i2c " + spec + ": a device's address is 0x08 to 0x77";
    return false;
  }
  int address = (int)number;
  if (eq != std::string::npos && (kind != "eeprom" || file.empty())) {
    error = "--i2c " + spec + (kind == "eeprom" ? ": the file name is missing" : ": only an eeprom keeps a file");
    return false;
  }
  if (plugged.size() == kMaxDevices) {
    error = "--i2c " + spec + ": the bus takes " + std::to_string(kMaxDevices) + " devices at most";
    return false;
  }
  for (const auto &d : plugged)
    if (d->address == address) {
      error = "--i2c " + spec + ": " + d->name + " is at " + I2cHex(address) + " already";
      return false;
    }
  std::unique_ptr<I2cDevice> device;
  if (kind == "eeprom") {
    auto e = std::make_unique<I2cEeprom>(address);
    // A refused file destroys the device before Attach, so the bus never hears of it.
    if (!file.empty() && !e->UseFile(file, error)) return false;
    device = std::move(e);
  } else if (kind == "rtc") {
    device = std::make_unique<I2cRtc>(address);
  } else {
    device = std::make_unique<I2cStretch>(address);
  }
  device->Attach();
  plugged.push_back(std::move(device));
  return true;
}

}  // namespace

bool I2cPlugIn(const std::vector<std::string> &devices, const std::string &masterScript, std::string &error) {
  for (const std::string &spec : devices)
    if (!Plug(spec, error)) return false;
  if (masterScript.empty()) return true;
  std::ifstream in(masterScript, std::ios::binary);
  std::stringstream text;
  if (!in || !(text << in.rdbuf())) {
    // The streams may fail without setting errno; EIO then stands for the reason.
    error = "cannot read the I2C master's script " + masterScript + ": " + strerror(errno ? errno : EIO);
    return false;
  }
  std::vector<I2cTransfer> script;
  if (!ParseI2cScript(text.str(), masterScript, script, error)) return false;
  // `remote` must be set before the hooks are registered, as they use it unchecked.
  remote = std::make_unique<I2cRemoteMaster>(std::move(script));
  remote->Attach();
  BoardAtPowerUp(RemotePowerUp);
  BoardAtSwitchOff(RemoteSwitchedOff);
  return true;
}
