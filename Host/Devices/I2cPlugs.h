// What the command line plugs into the I2C bus: `--i2c DEVICE@ADDRESS[=FILE]`
// (repeatable) with DEVICE `eeprom` (FILE keeps its contents), `rtc` or
// `stretch`, ADDRESS 0x08 to 0x77 (or decimal), one device an address; and
// `--i2c-master FILE`, a remote master's script. Everything is checked and
// set up before power-up: a mistake, a clash of addresses or a file that
// cannot be used is one line in `error`.
#pragma once
#include <string>
#include <vector>

bool I2cPlugIn(const std::vector<std::string> &devices, const std::string &masterScript, std::string &error);
