// The terminal pane of the page as the PC end of the USB cable: bytes typed
// there wait in a queue that the board's USB stack drains, and what the
// machine sends is handed to the page as it goes out.
#pragma once
#include <cstddef>
#include <cstdint>
#include "Board.h"

UsbHostPort &PagePort(void);
// Bytes the page typed (any time the firmware is not running).
void PageTyped(const uint8_t *bytes, size_t n);
