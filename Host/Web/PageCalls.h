// What the page's script calls in the machine, by these unmangled names
// (Module._WebType and so on). The page runs them only while the firmware
// has handed control over, never in the middle of a statement; none of
// them but WebPowerOn hands control over itself.
#pragma once
#include <cstdint>

extern "C" {
void WebType(const uint8_t *bytes, int n);        // the terminal pane: bytes for the USB console
void WebKey(int hidUsage, int down);              // the screen's keyboard: a key (USB HID usage) down or up
void WebPaste(const char *text);                  // text pasted on the screen, typed on its keys a line at a time
// The monitor: the frame buffer's address, its width and height; 0 while
// the screen is not on yet. Rows are 15 words, the leftmost pixel in the
// most significant bit, a set bit lit.
uintptr_t WebScreenFrame(void);
int WebScreenWidth(void);
int WebScreenHeight(void);
// Writes the card name a file named `host` would have (upper-cased) into
// out[13] and returns 1, or returns 0 when it is not an 8.3 name.
int WebCardName(const char *host, char *out);
// The power: on until switched off; returns 1 when that was WebPowerCycle
// (so on again at once), 0 for anything else (a fault: off until asked).
// The one call that hands control back to the page while it runs.
int WebPowerOn(void);
// Switch the machine off, to be on again with composite (1) or VGA (0) video.
void WebPowerCycle(int composite);
}
