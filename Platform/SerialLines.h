// The two software serial ports as the board's connectors see them: the
// settings the firmware gave each port when it opened it (BoardSerialPort),
// for the devices plugged into the port pins, and the idle policy of
// Timer 5, whose interrupt is the firmware's bit engine.
#pragma once

struct SerialPortSettings {
  int baud = 0;              // 0: the port is closed
  bool flowControl = false;  // RTS and CTS in use (COM1: only)
};

SerialPortSettings SerialPortNow(int port);   // port 1 or 2
// Told on the firmware thread each time the firmware opens or closes a port.
// At a reset every port is closed again without a word: devices reset
// themselves at power-up (BoardAtPowerUp).
using SerialPortWatchFn = void (*)(void *ctx, int port, const SerialPortSettings &now);
void SerialPortWatch(SerialPortWatchFn fn, void *ctx);   // once per fn and ctx
void SerialPortUnwatch(SerialPortWatchFn fn, void *ctx);
