// Options are checked before the machine is powered, so a mistake costs one
// line on stderr and exit status 2, never a half-started session.
#include "Options.h"
#include <filesystem>

void PrintUsage(FILE *to) {
  fputs(
      "Usage: ondravel [options] [PROGRAM.BAS]\n"
      "The Ondravel computer: OVBasic on its console, here the terminal.\n"
      "\n"
      "  --card DIR         the SD card is this folder (default: card, made if missing)\n"
      "  --no-card          the card socket is empty\n"
      "  --write-protect    the card's write-protect switch is on\n"
      "  --composite        composite video (304 x 216) instead of VGA (480 x 432)\n"
      "  --window           show the screen and take the keyboard and sound in a window\n"
      "  --screenshot FILE  at switch-off, write the screen to FILE as a BMP\n"
      "  --fast             idle waits take no time (TIMER still reads as if they had)\n"
      "  --help             show this\n"
      "  PROGRAM.BAS        run this program at power-up, as AUTORUN.BAS would be\n"
      "\n"
      "Ctrl-] switches the machine off. With input from a pipe or file, its lines are\n"
      "typed one at a time when the machine waits for a key, and the machine switches\n"
      "off once they have all been typed.\n",
      to);
}

bool ParseOptions(int argc, char **argv, HostOptions &out, std::string &error) {
  bool haveProgram = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&](const char *what) -> const char * {
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--card") {
      const char *v = value("a folder");
      if (!v) return false;
      out.board.card_dir = v;
    } else if (a == "--no-card") {
      out.board.card_present = false;
    } else if (a == "--write-protect") {
      out.board.card_write_protected = true;
    } else if (a == "--composite") {
      out.board.composite = true;
    } else if (a == "--window") {
      out.window = true;
    } else if (a == "--screenshot") {
      const char *v = value("a file name");
      if (!v) return false;
      out.screenshot = v;
    } else if (a == "--fast") {
      out.board.clock = ClockMode::Fast;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a + " (try --help)";
      return false;
    } else if (haveProgram) {
      error = "only one program can run at power-up: " + a;
      return false;
    } else {
      haveProgram = true;
      out.board.program = a;
    }
  }
  if (haveProgram) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(out.board.program, ec)) {
      error = "cannot find the program " + out.board.program;
      return false;
    }
    out.board.program = std::filesystem::absolute(out.board.program, ec).string();
  }
  return true;
}

bool PrepareCard(const HostOptions &opts, std::string &error) {
  if (!opts.board.card_present) return true;
  const std::string &dir = opts.board.card_dir;
  std::error_code ec;
  std::filesystem::file_status st = std::filesystem::status(dir, ec);
  if (std::filesystem::exists(st)) {
    if (std::filesystem::is_directory(st)) return true;
    error = "the card folder " + dir + " is not a folder";
    return false;
  }
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    error = "cannot create the card folder " + dir + ": " + (ec ? ec.message() : "it is not a folder");
    return false;
  }
  return true;
}
