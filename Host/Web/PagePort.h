// The terminal pane of the page as the PC end of the USB cable, typed into
// as the PC program's terminal is: keys go as they are typed, a paste of
// several lines a line at a time whenever the machine waits for a key,
// Ctrl-C at once (taking the rest of a paste with it), and the terminal's
// erase key (DEL) as Backspace. What the machine sends is handed to the
// page as it goes out.
#pragma once
#include <cstddef>
#include <cstdint>
#include "Board.h"

UsbHostPort &PagePort(void);
// Bytes the page typed (any time the firmware is not running).
void PageTyped(const uint8_t *bytes, size_t n);
