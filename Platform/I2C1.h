// The chip's I2C1 module on SDA1 (RD9) and SCL1 (RD10): I2C1CON, I2C1STAT,
// I2C1ADD, I2C1MSK, I2C1BRG, I2C1TRN and I2C1RCV, with the master, slave
// and bus-collision interrupt requests. While ON is set the module owns
// both pins (open drain) and hears the bus. Master events (SEN, RSEN, PEN,
// RCEN, ACKEN, a write of I2C1TRN) run at the SCL rate I2C1BRG gives,
// (BRG + 2) peripheral clocks a half period, and raise the master request
// when they end; the slave answers the address in I2C1ADD (bits set in
// I2C1MSK are not compared, the general call with GCEN, 10-bit with A10M),
// and holds SCL low after each byte received (STREN) and before each byte
// it sends until SCLREL is set. Everything else on the bus is a device
// wired to the pins (I2cBus.h).
#pragma once

// A signal for what is wired to the bus: the module was switched on or off.
// A device that holds the bus for ever, for tests, lets go when it is.
using I2c1PowerFn = void (*)(void *ctx, bool on);
void I2c1WatchPower(I2c1PowerFn fn, void *ctx);
void I2c1UnwatchPower(I2c1PowerFn fn, void *ctx);
