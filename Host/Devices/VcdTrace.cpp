// The VCD writer. Values are kept for every signal from the start, so the
// header's initial dump is what the lines held at power-up; after it, each
// change is one line under the time it happened. Timestamps are machine
// time in ns: 12.5 ns counts, the half nanosecond dropped.
#include "VcdTrace.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Board.h"
#include "Clock.h"
#include "Connector.h"
#include "Ports.h"

namespace {

struct Signal {
  std::string name, code;
  bool real;
  int level = 0;
  double value = 0;
};

std::vector<Signal> signals;
int pinSignal[PORT_COUNT][16], voltsSignal[PORT_COUNT][16];   // -1: not traced
bool pinsAdded;

FILE *out;
std::string outPath;
bool headerWritten, writeFailed;
uint64_t t0, lastTime;
bool timeWritten;

// Identifier codes: printable characters, but none a reader could take
// for a keyword ($), a time (#), a value (digits) or a quoted name.
std::string Code(size_t n) {
  static const char kChars[] = "!%&'()*+,-./:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
  const size_t base = sizeof kChars - 1;
  std::string c;
  do {
    c += kChars[n % base];
    n /= base;
  } while (n);
  return c;
}

int Add(const char *name, bool real) {
  for (size_t i = 0; i < signals.size(); i++)
    if (signals[i].name == name) return (int)i;
  if (headerWritten) {
    fprintf(stderr, "ondravel: the trace signal %s is added after the trace began\n", name);
    abort();
  }
  Signal s;
  s.name = name;
  s.code = Code(signals.size());
  s.real = real;
  signals.push_back(s);
  return (int)signals.size() - 1;
}

char LevelChar(int level) { return level < 0 ? 'z' : level ? '1' : '0'; }

void WriteValue(const Signal &s) {
  if (s.real) fprintf(out, "r%.9g %s\n", s.value, s.code.c_str());
  else fprintf(out, "%c%s\n", LevelChar(s.level), s.code.c_str());
}

void Stamp() {
  uint64_t now = (BoardNow() - t0) * 25 / 2;
  if (timeWritten && now == lastTime) return;
  fprintf(out, "#%llu\n", (unsigned long long)now);
  lastTime = now;
  timeWritten = true;
}

void Change(int signal, int level, double value) {
  if (signal < 0 || signal >= (int)signals.size()) return;
  Signal &s = signals[signal];
  if (s.real ? s.value == value : s.level == level) return;
  s.level = level;
  s.value = value;
  if (!headerWritten || !out) return;
  Stamp();
  WriteValue(s);
}

void LevelChanged(void *, int port, int bit, int level) { Change(pinSignal[port][bit], level, 0); }
void VoltsChanged(void *, int port, int bit, double volts) { Change(voltsSignal[port][bit], 0, volts); }

void AddPins() {
  if (pinsAdded) return;
  pinsAdded = true;
  for (auto &row : pinSignal)
    for (int &s : row) s = -1;
  for (auto &row : voltsSignal)
    for (int &s : row) s = -1;
  char name[16];
  for (int n = 0; n < CONNECTOR_PINS; n++) {
    snprintf(name, sizeof name, "pin%d", n);
    pinSignal[kConnector[n].port][kConnector[n].bit] = Add(name, false);
  }
  pinSignal[kPin0Input.port][kPin0Input.bit] = Add("pin0_in", false);
  for (int n = 1; n <= CONNECTOR_ANALOG_PINS; n++) {
    snprintf(name, sizeof name, "pin%d_v", n);
    voltsSignal[kConnector[n].port][kConnector[n].bit] = Add(name, true);
  }
}

// The header at the first power-up, once everything attached to the board
// has set its lines (the event runs before anything later): so the
// initial values are what they hold at power-up.
void Header(void *) {
  if (!out || headerWritten) return;
  for (int p = 0; p < PORT_COUNT; p++)
    for (int bit = 0; bit < 16; bit++) {
      if (pinSignal[p][bit] >= 0) signals[pinSignal[p][bit]].level = PinLevel(p, bit);
      if (voltsSignal[p][bit] >= 0) signals[voltsSignal[p][bit]].value = PinVoltage(p, bit);
    }
  fputs("$version ondravel $end\n$timescale 1 ns $end\n$scope module ondravel $end\n", out);
  for (const Signal &s : signals)
    fprintf(out, "$var %s %d %s %s $end\n", s.real ? "real" : "wire", s.real ? 64 : 1, s.code.c_str(), s.name.c_str());
  fputs("$upscope $end\n$enddefinitions $end\n", out);
  t0 = BoardNow();
  timeWritten = false;
  Stamp();
  fputs("$dumpvars\n", out);
  for (const Signal &s : signals) WriteValue(s);
  fputs("$end\n", out);
  headerWritten = true;
}

void PowerUp() {
  if (out && !headerWritten) ClockSchedule(Header, nullptr, BoardNow());
}

void SwitchOff() { VcdClose(); }

}  // namespace

bool VcdOpen(const std::string &path, std::string &error) {
  AddPins();
  if (out) VcdClose();
  out = fopen(path.c_str(), "w");
  if (!out) {
    error = "cannot write the trace " + path + ": " + strerror(errno);
    return false;
  }
  static char buffer[1 << 20];
  setvbuf(out, buffer, _IOFBF, sizeof buffer);
  outPath = path;
  headerWritten = false;
  writeFailed = false;
  PinWatch(LevelChanged, nullptr);
  PinWatchVolts(VoltsChanged, nullptr);
  BoardAtPowerUp(PowerUp);
  BoardAtSwitchOff(SwitchOff);
  return true;
}

bool VcdClose(void) {
  if (!out) return !writeFailed;
  PinUnwatch(LevelChanged, nullptr);
  PinUnwatchVolts(VoltsChanged, nullptr);
  if (headerWritten) Stamp();   // the last values last until switch-off
  bool ok = !ferror(out);
  ok = fclose(out) == 0 && ok;
  out = nullptr;
  headerWritten = false;
  writeFailed = !ok;
  return ok;
}

int VcdAddWire(const char *name) {
  AddPins();
  return Add(name, false);
}

int VcdAddReal(const char *name) {
  AddPins();
  return Add(name, true);
}

void VcdWire(int signal, int level) {
  if (out) Change(signal, level < 0 ? PIN_FLOAT : level ? 1 : 0, 0);
}

void VcdReal(int signal, double value) {
  if (out) Change(signal, 0, value);
}
