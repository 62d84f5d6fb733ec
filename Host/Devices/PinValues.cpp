// Every number is read whole (no trailing text, nothing infinite), case is
// ignored, and a reason says what the text should have been.
#include "PinValues.h"
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include "Clock.h"
#include "Connector.h"

namespace {

constexpr double kLongestTime = 1e9;   // seconds: as far as --limit reaches

std::string Lower(std::string s) {
  for (char &c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// strtod alone would skip leading blanks and accept hex, "inf" and "nan", so each is refused
// separately. An overflow such as "1e999" comes back infinite and is refused too.
bool Number(const std::string &text, double &out) {
  if (text.empty() || isspace((unsigned char)text[0])) return false;
  char *end;
  out = strtod(text.c_str(), &end);
  return *end == 0 && std::isfinite(out) && text.find_first_of("xXpP") == std::string::npos;
}

// "PIN08", "pin8" and "8" all give 8. At most two digits reach atoi, so it cannot overflow. A
// number out of range, such as 35, is still left in `pin` when this returns false.
bool Pin(const std::string &text, int &pin, std::string &error) {
  std::string t = Lower(text);
  if (t.rfind("pin", 0) == 0) t = t.substr(3);
  if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos ||
      (pin = atoi(t.c_str())) >= CONNECTOR_PINS) {
    error = "pins are 0 to 20";
    return false;
  }
  return true;
}

bool ParseTime(const std::string &text, uint64_t &out) {
  static const struct {
    const char *unit;
    // "s" must come last: tried first, it would match the end of "250ms" and leave "250m", which
    // is no number.
    double seconds;
  } kUnits[] = {{"ms", 1e-3}, {"us", 1e-6}, {"ns", 1e-9}, {"s", 1}};
  std::string t = Lower(text);
  for (const auto &u : kUnits) {
    size_t n = strlen(u.unit);
    if (t.size() <= n || t.compare(t.size() - n, n, u.unit) != 0) continue;
    double v;
    // The limit is checked in seconds before the conversion, so llround never sees an arbitrarily
    // large value.
    if (!Number(t.substr(0, t.size() - n), v) || v < 0 || v * u.seconds > kLongestTime) return false;
    out = (uint64_t)std::llround(v * u.seconds * COUNTS_PER_SECOND);
    return true;
  }
  return false;
}

}  // namespace

// With `last` at 250 ms, "+250ms" gives 500 ms, while a plain "250ms" is accepted because equal
// times are allowed. `at` may have been overwritten even when the result is false.
bool ScriptLineTime(const std::string &when, uint64_t last, uint64_t &at, std::string &reason) {
  bool relative = when[0] == '+';
  if (!ParseTime(relative ? when.substr(1) : when, at)) {
    reason = "not a time such as 250ms, 1.5s or +20us";
    return false;
  }
  if (relative) {
    at += last;
  } else if (at < last) {
    reason = "earlier than the line before";
    return false;
  }
  return true;
}

bool ParsePinValue(const std::string &text, PinValue &out, std::string &error) {
  std::string t = Lower(text);
  // Starting from the defaults drops whatever the caller's value held and gives a square wave
  // without a DUTY its 50 percent.
  out = PinValue{};
  if (t == "open") return true;
  if (t == "low") return out.kind = PinValue::Low, true;
  if (t == "high") return out.kind = PinValue::High, true;
  if (t.size() > 1 && t.back() == 'v') {
    double v;
    // A number out of range gets the voltage message, as "4v" does; text that is no number, such
    // as "abcv", falls through to the general error at the end.
    if (Number(t.substr(0, t.size() - 1), v)) {
      if (v < 0 || v > 3.3) {
        error = "a voltage is 0 to 3.3 V";
        return false;
      }
      out.kind = PinValue::Volts;
      out.volts = v;
      return true;
    }
  }
  if (t.rfind("square:", 0) == 0) {
    std::string rest = t.substr(7), hz = rest, duty;
    size_t colon = rest.find(':');
    // "square:1000:25" splits into hz "1000" and duty "25". With a second colon but nothing after
    // it, duty is empty and Number refuses it.
    if (colon != std::string::npos) hz = rest.substr(0, colon), duty = rest.substr(colon + 1);
    out.kind = PinValue::Square;
    if (!Number(hz, out.hz) || out.hz < PIN_SQUARE_MIN_HZ || out.hz > PIN_SQUARE_MAX_HZ) {
      error = "a square wave is 0.1 Hz to 1000000 Hz";
      return false;
    }
    if (colon != std::string::npos && (!Number(duty, out.duty) || out.duty < 0 || out.duty > 100)) {
      error = "the duty is 0 to 100 percent";
      return false;
    }
    return true;
  }
  error = "not a pin value (high, low, open, a voltage such as 1.65v, or square:HZ[:DUTY])";
  return false;
}

bool ParsePinSetting(const std::string &text, PinSetting &out, std::string &error) {
  size_t eq = text.find('=');
  if (eq == std::string::npos) {
    error = "not PIN=VALUE, such as 3=high";
    return false;
  }
  // The value is parsed only once the pin is good, so `error` describes the first half that
  // failed.
  return Pin(text.substr(0, eq), out.pin, error) && ParsePinValue(text.substr(eq + 1), out.value, error);
}

bool ParseWire(const std::string &text, int &from, int &to, std::string &error) {
  size_t minus = text.find('-');
  // Pin's own message goes here and is discarded, since the error for a wire covers both ends.
  std::string reason;
  if (minus == std::string::npos || !Pin(text.substr(0, minus), from, reason) || !Pin(text.substr(minus + 1), to, reason)) {
    error = "not two pins 0 to 20 such as 8-3";
    return false;
  }
  // Numbers are compared, not text, so "3-pin03" is refused as well.
  if (from == to) {
    error = "a wire joins two different pins";
    return false;
  }
  return true;
}

// Good lines are appended to `out` as they are read, so after a failure it still holds those
// before the bad one.
bool ParseStimulusText(const std::string &text, const std::string &name, std::vector<StimulusLine> &out,
                       std::string &error) {
  std::istringstream in(text);
  std::string line;
  uint64_t last = 0;
  for (int number = 1; std::getline(in, line); number++) {
    // getline removes only the LF, so a file with CR LF line ends leaves a CR here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string content = line.substr(0, line.find('#'));
    std::istringstream words(content);
    std::string when, pin, value, extra;
    // Blank and comment-only lines are skipped but still counted, which keeps the number in an
    // error equal to the line's place in the file.
    if (!(words >> when)) continue;
    std::string reason;
    StimulusLine s;
    if (!(words >> pin >> value) || (words >> extra)) {
      reason = "not TIME PIN VALUE";
    } else if (ScriptLineTime(when, last, s.at, reason) && Pin(pin, s.set.pin, reason) &&
               ParsePinValue(value, s.set.value, reason)) {
      // Relative times build on this: "250ms", then "+250ms" twice, gives 250, 500 and 750 ms.
      last = s.at;
      out.push_back(s);
      continue;
    }
    error = ScriptLineError(name, number, line, reason);
    return false;
  }
  return true;
}

std::string ScriptLineError(const std::string &file, int number, const std::string &line, const std::string &reason) {
  size_t a = line.find_first_not_of(" \t"), b = line.find_last_not_of(" \t");
  // A line of nothing but blanks has no first character to find, and substr would throw on npos.
  std::string text = a == std::string::npos ? "" : line.substr(a, b - a + 1);
  return file + " line " + std::to_string(number) + " (" + text + "): " + reason;
}

bool ParseStimulus(const std::string &path, std::vector<StimulusLine> &out, std::string &error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the stimulus " + path + ": " + strerror(errno);
    return false;
  }
  // An empty file sets the fail state of `text`, not of `in`, so it parses as a script with no
  // lines.
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = "cannot read the stimulus " + path;
    return false;
  }
  return ParseStimulusText(text.str(), path, out, error);
}
