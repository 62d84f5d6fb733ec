// The command line: `ondravel [options] [PROGRAM.BAS]`. Options take their
// value as `--opt VALUE` or `--opt=VALUE`.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "Board.h"
#include "PinValues.h"
#include "Wires.h"

struct HostOptions {
  BoardOptions board;
  bool window = false;
  bool help = false;
  bool version = false;
  std::string screenshot;   // BMP written at switch-off, empty for none
  std::string record;       // WAV of the sound output, empty for none
  bool mute = false;        // no sound from the window
  std::string trace;        // the VCD trace of the pins, empty for none
  std::vector<PinSetting> pins;        // --pin: wired from power-up
  std::vector<StimulusLine> stimulus;  // --stimulus: changes over machine time
  std::vector<Wire> wires;             // --wire
  std::vector<std::string> i2c;   // --i2c DEVICE@ADDRESS[=FILE], in order
  std::string i2c_master;         // --i2c-master FILE
  // Where the serial ports and the console are plugged in (SerialBridges.h):
  // pty, tcp:PORT, connect:HOST:PORT, a device path; null-modem for a port.
  std::string com1, com2, console;
};

// False with a one-line reason in `error` for a command line that cannot run.
bool ParseOptions(int argc, char **argv, HostOptions &out, std::string &error);
void PrintUsage(FILE *to);
void PrintVersion(FILE *to);
// Makes the card folder if it is missing; false with the reason if it cannot be one.
bool PrepareCard(const HostOptions &opts, std::string &error);
