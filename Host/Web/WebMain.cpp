// The machine in a web page: the page's script loads the card from the
// browser's store into /card and any program to run at power-up, then
// starts this with the command line of the PC program (--card /card,
// --composite, PROGRAM.BAS). Then the page is the rest of the PC: the
// terminal pane is the USB console, the screen's canvas takes the PS/2
// keyboard, and each change to the card is copied back to the store.
// The power is on from the start and cycled when the page's reset or video
// switch asks. Off for any other reason (a fault), it stays off until the
// page asks, so a fault never becomes a loop of power-ups.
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
bool cycleAsked;
bool composite;
}  // namespace

EMSCRIPTEN_KEEPALIVE void WebPowerCycle(int video) {
  composite = video != 0;
  cycleAsked = true;
  BoardSwitchOff();
}

int main(int argc, char **argv) {
  HostOptions opts;
  std::string error;
  if (!ParseOptions(argc, argv, opts, error) || !PrepareCard(opts, error)) {
    fprintf(stderr, "ondravel: %s\n", error.c_str());
    return 2;
  }
  FSAtCardChanged(PageCardChanged);
  Ps2KeyboardAttach();
  opts.board.usb = &PagePort();
  composite = opts.board.composite;
  for (;;) {
    cycleAsked = false;
    opts.board.composite = composite;
    BoardRun(opts.board, firmware_main);
    while (!cycleAsked) emscripten_sleep(100);
  }
}
