// The PC ends of the USB cable. A terminal is put in raw mode (restored on
// exit) and read by a thread; Ctrl-] switches the machine off and Ctrl-C
// goes at once, but other keys wait for the machine to ask, so a paste of
// several lines is typed a line at a time, as piped input is. Piped input
// is typed a line at a time, each line with a terminal's Enter ("\r"), only
// when the machine waits for a key and has read everything typed so far (a
// line longer than the board's input queue a queue's worth at a time); once
// it has all been typed, the next wait for a key switches the machine off.
// Both send what the machine sends to standard output, unchanged (Stdout.h).
#pragma once
#include <memory>
#include "Board.h"

#define HOST_SWITCH_OFF_KEY 0x1D   // Ctrl-]

// A port on standard input and output: terminal or pipe, whichever stdin is.
std::unique_ptr<UsbHostPort> OpenConsolePort(void);
void RestoreTerminal(void);
