// What --com1, --com2 and --console plug in: a UART on each serial port's
// pins (its PC end a pty, a socket, a device, or nothing), or the null-modem
// cable between the two ports, and the console's PC end moved off the
// terminal onto a line of its own.
#pragma once
#include <string>
#include "Board.h"
#include "Options.h"

// Before power-up: opens every line the options name and plugs the devices
// in. False, with a one-line reason, when a line cannot be set up.
bool SerialBridgesOpen(const HostOptions &opts, std::string &error);
// The console's PC end when --console named one, else null.
UsbHostPort *SerialConsolePort(void);
void SerialBridgesClose(void);   // after switch-off
