// What the PC can wire to a pin, as the command line and a stimulus file
// write it: `high`, `low`, `open` (nothing attached), a voltage such as
// `1.65v` (0 to 3.3 V), or `square:HZ[:DUTY]`, a signal generator of 0.1 Hz
// to 1 MHz with DUTY percent of each period high (50 by default). A
// stimulus file holds one change a line, `TIME PIN VALUE`, TIME from
// power-up (`250ms`, `1.5s`, `20us`) or after the line before (`+250ms`),
// `#` starting a comment. Parsing only: every mistake comes back as one
// line that names the text at fault.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#define PIN_SQUARE_MIN_HZ 0.1
#define PIN_SQUARE_MAX_HZ 1e6

struct PinValue {
  enum Kind { Open, Low, High, Volts, Square } kind = Open;
  double volts = 0;   // Volts
  double hz = 0;      // Square
  double duty = 50;   // Square: percent of each period high
};

struct PinSetting {
  int pin;
  PinValue value;
};

struct StimulusLine {
  uint64_t at;   // board counts from power-up
  PinSetting set;
};

bool ParsePinValue(const std::string &text, PinValue &out, std::string &error);
// The TIME of a line of a timed script (a stimulus file, the I2C master's):
// "250ms", "1.5s", "20us" or "100ns" from power-up, or "+250ms" after `last`,
// the line before's; as board counts in `at`, or false with the reason.
bool ScriptLineTime(const std::string &when, uint64_t last, uint64_t &at, std::string &reason);
// How a timed script names its bad line: "FILE line N (the line): reason".
std::string ScriptLineError(const std::string &file, int number, const std::string &line, const std::string &reason);
// "N=VALUE", N a pin 0 to 20.
bool ParsePinSetting(const std::string &text, PinSetting &out, std::string &error);
// "A-B": two different pins; the error names the text.
bool ParseWire(const std::string &text, int &from, int &to, std::string &error);
bool ParseStimulus(const std::string &path, std::vector<StimulusLine> &out, std::string &error);
// The text of a line of a stimulus file (for its own tests).
bool ParseStimulusText(const std::string &text, const std::string &name, std::vector<StimulusLine> &out,
                       std::string &error);
