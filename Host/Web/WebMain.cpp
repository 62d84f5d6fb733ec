// The machine in a web page: the page's script loads the card from the
// browser's store into /card and any program to run at power-up, then
// starts this with the command line of the PC program (--card /card,
// --composite, PROGRAM.BAS). Then the page is the rest of the PC: the
// terminal pane is the USB console, the screen's canvas takes the PS/2
// keyboard, and each change to the card is copied back to the store.
// main only sets the machine up; the page powers it with WebPowerOn.
#include <cstdio>
#include <emscripten.h>
#include <string>
#include "Board.h"
#include "Card.h"
#include "Options.h"
#include "PageCalls.h"
#include "PagePort.h"
#include "Ps2Keyboard.h"

void firmware_main(void);   // the firmware's reset vector

EM_JS(void, PageCardChanged, (void), {
  if (Module.ovCardChanged) Module.ovCardChanged();
});

namespace {
HostOptions opts;
bool ready, cycleAsked;
}  // namespace

EMSCRIPTEN_KEEPALIVE int WebPowerOn(void) {
  if (!ready) return 0;
  cycleAsked = false;
  BoardRun(opts.board, firmware_main);
  return cycleAsked;
}

EMSCRIPTEN_KEEPALIVE void WebPowerCycle(int composite) {
  opts.board.composite = composite != 0;
  cycleAsked = true;
  BoardSwitchOff();
}

int main(int argc, char **argv) {
  std::string error;
  if (!ParseOptions(argc, argv, opts, error) || !PrepareCard(opts, error)) {
    fprintf(stderr, "ondravel: %s\n", error.c_str());
    return 2;
  }
  FSAtCardChanged(PageCardChanged);
  Ps2KeyboardAttach();
  opts.board.usb = &PagePort();
  ready = true;
  return 0;
}
