// The program a person runs: parse the command line, attach the terminal
// (or pipe) to the board's USB port, power the board until it is switched
// off, and leave the terminal as it was found.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include "Board.h"
#include "Console.h"
#include "I2cPlugs.h"
#include "Options.h"
#include "PinSignals.h"
#include "Screenshot.h"
#include "SerialBridges.h"
#include "SoundTrace.h"
#include "Stdout.h"
#include "VcdTrace.h"
#include "WavRecorder.h"
#include "Window.h"

void firmware_main(void);   // the firmware's reset vector

static std::atomic<bool> filesClosed{false};   // the board is off and its files written out

// SIGINT, SIGTERM and SIGHUP switch the machine off as Ctrl-] does, so the
// firmware stops at a poll point and the card's files are closed; output a
// reader has stopped taking is not waited for. A second one leaves as soon
// as the files are closed, without the rest of the output.
static void WatchSignals(void) {
  static sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([] {
    int sig, count = 0;
    while (sigwait(&set, &sig) == 0) {
      if (count++ == 0) {
        StdoutHurry();
        BoardSwitchOff();
        continue;
      }
      // The firmware never blocks for long, so its files are closed soon;
      // a card that hangs the PC itself is not waited for beyond reason.
      for (int i = 0; i < 500 && !filesClosed; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      RestoreTerminal();
      _exit(128 + sig);
    }
  }).detach();
}

// Exit statuses, as --help and the README list them.
enum ExitStatus { kExitOff = 0, kExitError = 1, kExitOptions = 2, kExitLimit = 3, kExitUnwritten = 4 };

int main(int argc, char **argv) {
  HostOptions opts;
  std::string error;
  if (!ParseOptions(argc, argv, opts, error)) {
    fprintf(stderr, "ondravel: %s\n", error.c_str());
    return kExitOptions;
  }
  if (opts.help || opts.version) {
    opts.help ? PrintUsage(stdout) : PrintVersion(stdout);
    return kExitOff;
  }
  // The window's speakers keep to the wall clock: a fast machine would run ahead of them.
  bool sound = !opts.mute && opts.board.clock == ClockMode::RealTime;
  if (opts.window && !WindowStart(opts.board, sound, error)) {
    fprintf(stderr, "ondravel: cannot open a window: %s\n", error.c_str());
    return kExitOptions;
  }
  if (!PrepareCard(opts, error) || !I2cPlugIn(opts.i2c, opts.i2c_master, error)) {
    fprintf(stderr, "ondravel: %s\n", error.c_str());
    if (opts.window) WindowStop();
    return kExitOptions;
  }
  // The trace, then the devices plugged into the board.
  if (!opts.trace.empty() && !VcdOpen(opts.trace, error)) {
    fprintf(stderr, "ondravel: %s\n", error.c_str());
    if (opts.window) WindowStop();
    return kExitOptions;
  }
  if (!opts.trace.empty()) SoundTraceAttach();
  if (!opts.record.empty() && !WavRecorderStart(opts.record, error)) {
    fprintf(stderr, "ondravel: cannot write the recording %s: %s\n", opts.record.c_str(), error.c_str());
    VcdClose();
    if (opts.window) WindowStop();
    return kExitOptions;
  }
  WiresAttach(opts.wires);
  PinSignalsAttach(opts.pins, opts.stimulus);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);   // a file size limit is a full card, not the end of the program
  WatchSignals();   // before any other thread starts, so none of them takes the signals
  if (!SerialBridgesOpen(opts, error)) {
    fprintf(stderr, "ondravel: %s\n", error.c_str());
    if (opts.window) WindowStop();
    return kExitOptions;
  }
  BoardEnd end;
  {
    // With the console on a line of its own, a terminal keeps only its Ctrl-].
    UsbHostPort *line = SerialConsolePort();
    std::unique_ptr<UsbHostPort> terminal;
    if (!line || isatty(STDIN_FILENO)) terminal = OpenConsolePort();
    opts.board.usb = line ? line : terminal.get();
    end = BoardRun(opts.board, firmware_main);
    filesClosed = true;
    RestoreTerminal();
    opts.board.usb = nullptr;
  }
  SerialBridgesClose();
  if (opts.window) WindowStop();
  int status = end == BoardEnd::TimeLimit ? kExitLimit : end == BoardEnd::EndedInError ? kExitError : kExitOff;
  if (end == BoardEnd::TimeLimit)
    fprintf(stderr, "ondravel: switched off at the time limit, %g seconds of machine time\n", opts.board.time_limit);
  if (!VcdClose()) {
    fprintf(stderr, "ondravel: cannot write the trace %s in full\n", opts.trace.c_str());
    status = kExitUnwritten;
  }
  if (!opts.screenshot.empty() && !WriteScreenshot(opts.screenshot)) {
    fprintf(stderr, "ondravel: cannot write the screenshot %s\n", opts.screenshot.c_str());
    status = kExitUnwritten;
  }
  if (!opts.record.empty() && !WavRecorderFinish()) {
    fprintf(stderr, "ondravel: cannot write the recording %s in full\n", opts.record.c_str());
    status = kExitUnwritten;
  }
  StdoutFinish();
  return status;
}
