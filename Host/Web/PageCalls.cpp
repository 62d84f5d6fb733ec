/*
 * Adapts the page's plain integers and pointers to the console port, the PS/2 keyboard, the screen
 * and the card's naming rules, ignoring null or empty input.
 */
#include "PageCalls.h"
#include <cstdio>
#include <emscripten.h>
#include <string>
#include "Board.h"
#include "FSNames.h"
#include "PagePort.h"
#include "Ps2Keyboard.h"

EMSCRIPTEN_KEEPALIVE void WebType(const uint8_t *bytes, int n) {
  if (n > 0) PageTyped(bytes, (size_t)n);
}

EMSCRIPTEN_KEEPALIVE void WebKey(int hidUsage, int down) { Ps2KeyboardKey(hidUsage, down != 0); }

EMSCRIPTEN_KEEPALIVE void WebPaste(const char *text) {
  if (text) Ps2KeyboardType(text);
}

namespace {
struct Screen {
  const uint32_t *frame = nullptr;
  int hres = 0, vres = 0;
};
Screen Look() {
  Screen s;
  // A failed call may leave some fields written, so all go back to zero.
  if (!BoardScreen(&s.frame, &s.hres, &s.vres)) s = Screen{};
  return s;
}
}  // namespace

EMSCRIPTEN_KEEPALIVE uintptr_t WebScreenFrame(void) { return (uintptr_t)Look().frame; }
EMSCRIPTEN_KEEPALIVE int WebScreenWidth(void) { return Look().hres; }
EMSCRIPTEN_KEEPALIVE int WebScreenHeight(void) { return Look().vres; }

EMSCRIPTEN_KEEPALIVE int WebCardName(const char *host, char *out) {
  std::string card;
  if (!host || !FSCardName(host, card)) return 0;
  // 8 + 1 + 3 characters and the terminator make 13, as for PROGRAM1.BAS.
  snprintf(out, 13, "%s", card.c_str());
  return 1;
}
