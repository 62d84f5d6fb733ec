// The bit engine's timer ticks 57,637 times a second while a port is open,
// traffic or not. An idle sleep need not wake for them: every edge that
// reaches a receive line is an event of its own, which wakes the board, and
// every tick that runs late still runs at its own machine time, in order,
// before anything later (so what it samples and drives is what it would
// have been). They catch up when the board next wakes, at the 1 ms tick at
// the latest.
#include "SerialLines.h"
#include "Hal.h"
#include "Peripheral.h"
#include "Timer.h"
#include "Watchers.h"

namespace {

void Reset();
const Peripheral kSerialLines{"serial lines", Reset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kSerialLines);

SerialPortSettings ports[3];

Watchers<SerialPortWatchFn, 4> watchers{"serial port watchers"};

void Reset() {
  ports[1] = ports[2] = SerialPortSettings{};
  TimerServes(5, &kSerialLines);
}

}  // namespace

void BoardSerialPort(int port, int baud, bool flowControl) {
  if (port != 1 && port != 2) return;
  ports[port] = {baud, flowControl};
  for (int i = 0; i < watchers.count; i++) watchers.list[i].fn(watchers.list[i].ctx, port, ports[port]);
}

SerialPortSettings SerialPortNow(int port) { return port == 1 || port == 2 ? ports[port] : SerialPortSettings{}; }

void SerialPortWatch(SerialPortWatchFn fn, void *ctx) { watchers.Add(fn, ctx); }
void SerialPortUnwatch(SerialPortWatchFn fn, void *ctx) { watchers.Remove(fn, ctx); }
