// I/O ports B to G and the lines on their pins. Each pin is one line that
// several parties may drive: the port itself (TRIS bit clear: LAT; open
// drain and high: released), any number of drivers outside the chip (a
// device, a wire, a switch on the board), and at most one module of the
// chip that takes the pin from its port (OC2's sound output, I2C1's lines).
// The lowest voltage driven wins (wired-AND, as open-drain lines such as
// I2C need; a fight between push-pull outputs goes to the low side).
// Undriven, a pin is high when pulled up (CNPUE) or released by a chip
// module's open drain, else low: an open-drain output let go reads whatever
// else pulls the line, low when nothing does. A pin the ADC has (AD1PCFG bit
// clear) reads 0 in PORTB. Devices connect here by port and bit, never into
// the firmware. A change of level tells every watcher, and sets the
// change-notice flag (enabled CN pins) and the INT0..INT4 flags (RD0,
// RD8..RD11, on the edge INTCON selects).
#pragma once
#include <cstdint>
#include <string>

enum PortId { PORT_B, PORT_C, PORT_D, PORT_E, PORT_F, PORT_G, PORT_COUNT };

#define PIN_VDD 3.3          // the supply, volts: a line driven high sits here
#define PIN_THRESHOLD 1.65   // a voltage at or above reads as 1
#define PIN_FLOAT (-1)       // PinDrive: stop driving

// One party's hold on one pin. Attached by its first drive; detached by
// PinDetach or when it goes out of scope. A chip module's driver owns the
// pin while attached, floating or not: the port's latch no longer reaches it.
struct PinDriver {
  const char *name;          // who drives: for wiring faults and traces
  int port, bit;
  bool chipModule;
  // the line's own
  int state = PIN_FLOAT;     // PIN_FLOAT, 0, 1, or 2 for a voltage
  double volts = 0;
  bool attached = false;
  PinDriver *next = nullptr;

  PinDriver(const char *who, int p, int b, bool module = false) : name(who), port(p), bit(b), chipModule(module) {}
  PinDriver(const PinDriver &) = delete;   // one hold, one object
  PinDriver &operator=(const PinDriver &) = delete;
  ~PinDriver();
};

void PinDrive(PinDriver &d, int level);          // 0 or 1, or PIN_FLOAT
void PinDriveVolts(PinDriver &d, double volts);  // an analog source (clamped to 0..PIN_VDD)
void PinDetach(PinDriver &d);

int PinLevel(int port, int bit);                 // the level on the line
double PinVoltage(int port, int bit);            // what the ADC would measure
std::string PinName(int port, int bit);          // "RD6"

// Called on the firmware thread for every change of level on any pin, at the
// board's time of the change (BoardNow), resets of the chip included.
using PinWatchFn = void (*)(void *ctx, int port, int bit, int level);
void PinWatch(PinWatchFn fn, void *ctx);         // once per fn and ctx
void PinUnwatch(PinWatchFn fn, void *ctx);

// What holds the line: its level when something drives or pulls it (the
// port's output, a chip module, an outside driver, a pull-up), PIN_FLOAT when
// nothing does and it only reads low. What a jumper passes on to another pin.
int PinHeld(int port, int bit);
// Called, like PinWatch's, whenever PinHeld of a pin changes.
using PinHeldFn = void (*)(void *ctx, int port, int bit, int held);
void PinWatchHeld(PinHeldFn fn, void *ctx);
void PinUnwatchHeld(PinHeldFn fn, void *ctx);
// Called, like PinWatch's, whenever PinVoltage of a pin changes: with every
// change of level, and as an outside voltage on it moves.
using PinVoltsFn = void (*)(void *ctx, int port, int bit, double volts);
void PinWatchVolts(PinVoltsFn fn, void *ctx);
void PinUnwatchVolts(PinVoltsFn fn, void *ctx);
