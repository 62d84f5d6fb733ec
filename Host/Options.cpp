// Options are checked before the machine is powered, so a mistake costs one
// line on stderr and exit status 2, never a half-started session.
#include "Options.h"
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include "Ondravel.h"

// The text goes out through fputs, not fprintf, so the %s inside the printf examples prints as it
// stands; with a printf-style call it would be taken for a conversion. The option list is written
// by hand, not built from the table in ParseOptions, and the exit statuses at its end repeat the
// ExitStatus enum of Main.cpp, so a change to either has to be made here as well.
void PrintUsage(FILE *to) {
  fputs(
      "Usage: ondravel [options] [PROGRAM.BAS]\n"
      "The Ondravel computer: OVBasic on its console, here the terminal.\n"
      "\n"
      "  --card DIR         the SD card is this folder (default: card, made if missing)\n"
      "  --no-card          the card socket is empty\n"
      "  --write-protect    the card's write-protect switch is on\n"
      "  --composite        composite video (304 x 216) instead of VGA (480 x 432)\n"
      "  --window           show the screen and a pin panel (click an input to toggle it)\n"
      "                     in a window, take the keyboard there and play the sound\n"
      "                     through the PC's speakers (not with --fast)\n"
      "  --mute             no sound from the window\n"
      "  --screenshot FILE  at switch-off, write the screen to FILE as a BMP\n"
      "  --record FILE.wav  record the sound output, power-up to switch-off, in machine\n"
      "                     time (16-bit mono 48 kHz; with --fast, in less time)\n"
      "  --trace FILE.vcd   write every pin's level over machine time to FILE.vcd (1 ns steps;\n"
      "                     signals pin0 to pin20, pin0_in, pin1_v to pin10_v in volts,\n"
      "                     and oc2, the sound output)\n"
      "  --pin N=VALUE      wire VALUE to pin N (0 to 20) from power-up; repeatable. VALUE is\n"
      "                     high, low, open, a voltage such as 1.65v (0 to 3.3), or\n"
      "                     square:HZ[:DUTY], a square wave of 0.1 Hz to 1 MHz, DUTY percent high\n"
      "  --stimulus FILE    change pins over machine time: lines of TIME PIN VALUE, TIME\n"
      "                     from power-up (250ms, 1.5s, 20us) or after the line before (+250ms)\n"
      "  --wire A-B         a jumper: what holds pin A arrives at pin B; repeatable\n"
      "  --fast             idle waits take no time (TIMER still reads as if they had)\n"
      "  --limit SECONDS    switch off after that much machine time (exit status 3)\n"
      "  --com1 WHERE       plug COM1: (pins 15-18) into WHERE:\n"
      "                       pty               a new pseudo-terminal (its path is shown)\n"
      "                       tcp:PORT          a TCP port on 127.0.0.1, one client at a time\n"
      "                                         (tcp:0: any free port, shown)\n"
      "                       connect:HOST:PORT a TCP connection out\n"
      "                       /dev/ttyUSB0 ...  a serial device, set to the program's baud rate\n"
      "                       null-modem        a cable to COM2: (TX to RX both ways)\n"
      "                     unplugged, a port's receive line idles high\n"
      "  --com2 WHERE       the same for COM2: (pins 19, 20)\n"
      "  --console WHERE    the console on pty, tcp:PORT, connect:HOST:PORT or a device\n"
      "                     instead of this terminal (for XMODEM from a terminal program)\n"
      "  --i2c DEVICE@ADDR[=FILE]  put a device on the I2C bus (pins 12 SDA, 13 SCL);\n"
      "                     repeat for more: eeprom@0x50=FILE (32 KB kept in FILE),\n"
      "                     rtc@0x68 (a clock set from the PC's), stretch@ADDR (holds\n"
      "                     the clock once addressed, for time-outs)\n"
      "  --i2c-master FILE  a remote master on the bus, for slave mode: lines of\n"
      "                     TIME write ADDR BYTE... or TIME read ADDR COUNT\n"
      "                     (TIME 250ms, 1.5s or +20us); outcomes on stderr\n"
      "  --version          the version\n"
      "  --help             show this\n"
      "  PROGRAM.BAS        run this program at power-up, as AUTORUN.BAS would be\n"
      "An option's value may also follow an equals sign: --card=DIR.\n"
      "\n"
      "While a line is connected (a pty open at its other end, a client, a device), and\n"
      "while XMODEM runs on the terminal, the machine's clock keeps to the wall clock,\n"
      "--fast or not.\n"
      "\n"
      "Ctrl-] switches the machine off. With input from a pipe or file, its lines are\n"
      "typed one at a time when the machine waits for a key, and the machine switches\n"
      "off once they have all been typed.\n"
      "\n"
      "Example: a scale played with SOUND and PAUSE, recorded to scale.wav:\n"
      "  printf '10 FOR I = 1 TO 8: READ F: SOUND F, 250: PAUSE 300: NEXT\\n%s\\nRUN\\n' \\\n"
      "    '20 DATA 262, 294, 330, 349, 392, 440, 494, 523' | ondravel --fast --record scale.wav\n"
      "Example: 42 written to an EEPROM kept in ee.bin, and read back:\n"
      "  printf 'I2CEN 100, 0: I2CSEND &H50, 0, 3, 0, 0, 42: PAUSE 5\\nX = 0: %s\\nPRINT X\\n' \\\n"
      "    'I2CRCV &H50, 0, 1, X, 2, 0, 0' | ondravel --fast --i2c eeprom@0x50=ee.bin\n"
      "\n"
      "Example: a button on pin 3 that runs a program interrupt, and an LED on pin 8:\n"
      "  ondravel --stimulus press.txt --trace button.vcd button.bas\n"
      "with press.txt holding the presses, one change a line:\n"
      "  5s 3 high\n"
      "  +100ms 3 low\n"
      "and button.bas: 10 SETPIN 3, 6, 100: SETPIN 8, 8 ... 100 L = 1 - L: PIN(8) = L: IRETURN.\n"
      "button.vcd then shows pin3 and pin8 over machine time (GTKWave, PulseView, sigrok-cli).\n"
      "\n"
      "Exit status: 0 switched off; 1 the last command ended in an error; 2 bad options\n"
      "or a device that cannot be set up; 3 the time limit; 4 a file to be written at\n"
      "switch-off (the screenshot, the recording, the trace) could not be written.\n",
      to);
}

// VERSION is joined to its neighbours by literal concatenation, so it has to be a macro that
// expands to a string literal; a const char * variable would not compile here.
void PrintVersion(FILE *to) { fputs("ondravel " VERSION " (Ondravel BASIC Version " VERSION ")\n", to); }

namespace {

// The longest limit that machine time (64 bits of 12.5 ns) can hold with room to spare.
constexpr double kLongestLimit = 1e9;

// The forms of WHERE; the line itself is opened before power-up.
bool Line(const std::string &text, bool port, std::string &out) {
  // rfind with start 0 matches only at the very beginning, which makes it a prefix test. Anything
  // with a slash counts as a device path, so /dev/ttyUSB0 and ./line pass while a bare ttyUSB0 is
  // refused. The port flag is false for --console, which therefore cannot take null-modem.
  bool ok = text == "pty" || text.rfind("tcp:", 0) == 0 || text.rfind("connect:", 0) == 0 ||
            text.find('/') != std::string::npos || (port && text == "null-modem");
  if (ok) out = text;
  // A refusal leaves both the output and the error text alone; ParseOptions then builds the
  // message from the option's own description.
  return ok;
}

// Reads a positive, finite count of seconds into the output, which keeps its old value on failure.
bool Seconds(const std::string &text, double &out) {
  char *end;
  double v = strtod(text.c_str(), &end);
  // The empty test is needed because strtod stops at once on an empty string and *end is then the
  // terminator, as after a full match. A leftover character refuses the text: "2.5" gives 2.5, but
  // "5s" stops at the s. The limit of 1e9 s itself is accepted; it makes 8e16 units of 12.5 ns,
  // where 64 bits hold about 1.8e19.
  if (text.empty() || *end || !std::isfinite(v) || v <= 0 || v > kLongestLimit) return false;
  out = v;
  return true;
}

}  // namespace

// Works in two passes: the loop handles each argument on its own through the option table, then
// the checks that need the whole command line follow, since --com1 and --com2 may come in either
// order. Settings are written into the output as they are met, so after a false return it is
// partly filled and should not be used.
bool ParseOptions(int argc, char **argv, HostOptions &out, std::string &error) {
  // A flag of its own, so that a second --stimulus is refused without relying on the first file
  // having put anything into the list.
  bool haveStimulus = false;
  using Set = std::function<bool(const std::string &)>;
  // The setter returns false to refuse a value. It may put its own reason in the error text or
  // leave it empty, in which case the loop words a general one from the name and the value
  // description.
  struct Option {
    const char *name;
    const char *value;   // what the value is, for the message when it is missing; null: a switch
    Set set;
  };
  // The setters capture the output, the error text and haveStimulus by reference, so the table is
  // only good during this call. They use the comma operator: the assignment is done first and the
  // true or false after it is what the lambda returns.
  const Option options[] = {
      {"--card", "a folder", [&](const std::string &v) { return out.board.card_dir = v, true; }},
      {"--no-card", nullptr, [&](const std::string &) { return out.board.card_present = false, true; }},
      {"--write-protect", nullptr, [&](const std::string &) { return out.board.card_write_protected = true, true; }},
      {"--composite", nullptr, [&](const std::string &) { return out.board.composite = true, true; }},
      {"--window", nullptr, [&](const std::string &) { return out.window = true, true; }},
      {"--mute", nullptr, [&](const std::string &) { return out.mute = true, true; }},
      {"--screenshot", "a file name", [&](const std::string &v) { return out.screenshot = v, true; }},
      {"--record", "a file name", [&](const std::string &v) { return out.record = v, true; }},
      {"--trace", "a file name", [&](const std::string &v) { return out.trace = v, true; }},
      {"--pin", "N=VALUE",
       [&](const std::string &v) {
         PinSetting p;
         std::string why;
         if (!ParsePinSetting(v, p, why)) return error = "--pin " + v + ": " + why, false;
         // Two settings for one pin are refused rather than letting the later one win, so --pin
         // 3=high --pin 3=low stops with "pin 3 is given twice".
         for (const PinSetting &q : out.pins)
           if (q.pin == p.pin) return error = "--pin " + v + ": pin " + std::to_string(p.pin) + " is given twice", false;
         out.pins.push_back(p);
         return true;
       }},
      {"--stimulus", "a file name",
       [&](const std::string &v) {
         if (haveStimulus) return error = "only one --stimulus file can run", false;
         haveStimulus = true;
         return ParseStimulus(v, out.stimulus, error);
       }},
      {"--wire", "A-B",
       [&](const std::string &v) {
         Wire w;
         std::string why;
         if (!ParseWire(v, w.from, w.to, why)) return error = "--wire " + v + ": " + why, false;
         out.wires.push_back(w);
         return true;
       }},
      {"--fast", nullptr, [&](const std::string &) { return out.board.clock = ClockMode::Fast, true; }},
      {"--limit", "a number of seconds", [&](const std::string &v) { return Seconds(v, out.board.time_limit); }},
      {"--com1", "pty, tcp:PORT, connect:HOST:PORT, null-modem or a device path",
       [&](const std::string &v) { return Line(v, true, out.com1); }},
      {"--com2", "pty, tcp:PORT, connect:HOST:PORT, null-modem or a device path",
       [&](const std::string &v) { return Line(v, true, out.com2); }},
      {"--console", "pty, tcp:PORT, connect:HOST:PORT or a device path",
       [&](const std::string &v) { return Line(v, false, out.console); }},
      {"--i2c", "a device such as eeprom@0x50=FILE", [&](const std::string &v) { return out.i2c.push_back(v), true; }},
      {"--i2c-master", "a script file", [&](const std::string &v) { return out.i2c_master = v, true; }},
      {"--version", nullptr, [&](const std::string &) { return out.version = true, true; }},
      {"--help", nullptr, [&](const std::string &) { return out.help = true, true; }},
      {"-h", nullptr, [&](const std::string &) { return out.help = true, true; }},
  };

  bool haveProgram = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // A lone "-" is too short to be an option and falls through to the program name.
    if (a.size() > 1 && a[0] == '-') {
      // Only the first equals sign splits, and only after a double dash. --i2c=eeprom@0x50=ee.bin
      // gives the name --i2c and the value eeprom@0x50=ee.bin, with its own equals sign intact.
      // With npos, substr takes the whole argument as the name.
      size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
      std::string name = a.substr(0, eq);
      const Option *opt = nullptr;
      for (const Option &o : options)
        if (name == o.name) opt = &o;
      if (!opt) {
        error = "unknown option " + name + " (try --help)";
        return false;
      }
      std::string value;
      if (!opt->value) {
        if (eq != std::string::npos) {
          error = name + " takes no value";
          return false;
        }
      } else if (eq != std::string::npos) {
        value = a.substr(eq + 1);
      } else if (i + 1 < argc) {
        // Steps over the value as well, so the loop does not meet it again as an option or a
        // program. The next argument is taken whatever it looks like, a leading dash included.
        value = argv[++i];
      } else {
        error = name + " needs " + opt->value;
        return false;
      }
      // Catches both --card= and an empty argument after --card, so no setter that takes a value
      // ever sees an empty string.
      if (opt->value && value.empty()) {
        error = name + " needs " + opt->value;
        return false;
      }
      // An empty error text after a refusal is the sign that the setter gave no reason, so
      // anything left from before has to go first.
      error.clear();
      if (!opt->set(value)) {
        // For example, --limit 0 ends as "--limit needs a number of seconds, not 0". Switches have
        // a null description, so their setters must return true and never get here.
        if (error.empty()) error = name + " needs " + opt->value + ", not " + value;
        return false;
      }
    } else if (haveProgram) {
      error = "only one program can run at power-up: " + a;
      return false;
    } else {
      haveProgram = true;
      out.board.program = a;
    }
  }
  // Naming the cable at one port is enough; the other may be left out or name it too. With --com1
  // pty --com2 null-modem the first check below fails, with the two the other way round the
  // second.
  bool nullModem = out.com1 == "null-modem" || out.com2 == "null-modem";
  if (nullModem && !(out.com1.empty() || out.com1 == "null-modem")) {
    error = "COM1: cannot be on " + out.com1 + " and on the null-modem cable to COM2:";
    return false;
  }
  if (nullModem && !(out.com2.empty() || out.com2 == "null-modem")) {
    error = "COM2: cannot be on " + out.com2 + " and on the null-modem cable to COM1:";
    return false;
  }
  if (!WiresCheck(out.wires, error)) return false;
  if (haveProgram) {
    std::error_code ec;
    // The error_code form does not throw for a file system error: a missing file, a folder or an
    // unreadable path all come out as false and get the same message.
    if (!std::filesystem::is_regular_file(out.board.program, ec)) {
      error = "cannot find the program " + out.board.program;
      return false;
    }
    // An absolute path keeps naming the same file even if the working directory changes later.
    out.board.program = std::filesystem::absolute(out.board.program, ec).string();
  }
  return true;
}

// Returns before touching the disk when the socket is empty, so --no-card does not leave a new
// folder behind.
bool PrepareCard(const HostOptions &opts, std::string &error) {
  if (!opts.board.card_present) return true;
  const std::string &dir = opts.board.card_dir;
  std::error_code ec;
  // status follows symbolic links, so a link to a folder serves as the card.
  std::filesystem::file_status st = std::filesystem::status(dir, ec);
  if (std::filesystem::exists(st)) {
    if (std::filesystem::is_directory(st)) return true;
    error = "the card folder " + dir + " is not a folder";
    return false;
  }
  // Missing parent folders are made too. The result is judged by looking again with is_directory,
  // not by the return value, which only says whether something new was created.
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    error = "cannot create the card folder " + dir + ": " + (ec ? ec.message() : "it is not a folder");
    return false;
  }
  return true;
}
