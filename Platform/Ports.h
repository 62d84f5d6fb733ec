// I/O ports B to G and change notice. A pin's level is what the chip drives
// (TRIS bit clear: LAT, or released when open-drain and high), else what a
// device outside drives, else its pull-up (CNPUE) or low. Devices on the
// board connect here by port and bit, never into the firmware. A change sets
// the change-notice flag (enabled CN pins) and the INT0..INT4 flags (RD0,
// RD8..RD11, on the edge INTCON selects).
#pragma once
#include <cstdint>

enum PortId { PORT_B, PORT_C, PORT_D, PORT_E, PORT_F, PORT_G, PORT_COUNT };

void PortsReset(void);
void PinDrive(int port, int bit, int level);   // a device drives the pin: 0 or 1; -1 lets it go
int PinLevel(int port, int bit);               // the level on the pin
