// The PS/2 keyboard plugged into the board: keys pressed and released on the
// PC (named by their USB HID usage, as SDL's scancodes are) become scan code
// set 2 bytes, clocked as real frames on RD6 (clock) and RD7 (data) at a
// keyboard's pace on the board's virtual clock. Keys may come from any
// thread; the frames are sent on the firmware thread at the board's turns.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

void Ps2KeyboardAttach(void);                // plug it in (before BoardRun)
void Ps2KeyboardKey(int hidUsage, bool down);   // a key went down (also auto-repeat) or up
// The scan-code bytes for a key: make, or break (0xF0), with 0xE0 for extended keys.
std::vector<uint8_t> Ps2ScanBytes(int hidUsage, bool down);
// The firmware thread's part, also for tests: take queued bytes and clock them out.
void Ps2KeyboardPowerUp(void);
bool Ps2KeyboardBusy(void);                  // bytes are queued or a frame is on the wire

// Text typed on the keys, as a paste into the window: a line at a time (at
// most the 255 keys the input queue holds), each when the machine waits for
// a key and the keyboard has sent the last, as piped input is typed. Line
// ends are Enter; a character with no key on a US keyboard is left out. A
// reset drops what is still to come. Any thread.
void Ps2KeyboardType(const std::string &text);
// The key (HID usage) that types c on a US keyboard, and whether Shift is held.
bool Ps2KeyFor(char c, int *usage, bool *shift);
void Ps2KeyboardKeyWait(void);               // the firmware thread's turn to type the next line
