// For the I2C tests: the board as start-up leaves it for the bus (the tick,
// interrupts, the pins, no I2C enabled), and a device that answers every
// address it is given and writes down what crosses the bus.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "Harness.h"
#include "I2cDevice.h"
#include "OVBasic/External.h"
#include "OVBasic/I2C.h"
#include "platform/OnBoard.h"

inline void I2cBoardStart() {
  ClockAndInterrupts();
  initTimers();
  HarnessReset();
  initExtIO();
}

inline std::string Hex2(int b) {
  char t[4];
  snprintf(t, sizeof t, "%02X", b & 0xFF);
  return t;
}

// The log: " S A0 05 Sr A1 r11 r22 P" for a start, bytes written (the
// first after a start is the address byte), a repeated start, bytes read
// by the master and a stop. A byte the device acknowledges is logged as
// it comes; a first byte for another address is logged with a "-".
struct LoggingDevice : I2cDevice {
  std::string log;
  std::vector<uint8_t> reply;   // what it sends, in turn (then 0xFF)
  size_t sent = 0;
  bool inTransfer = false;
  explicit LoggingDevice(int address) : I2cDevice("a logging device", address) { Attach(); }
  Answer Address(uint8_t b) override {
    // 10-bit headers (11110xx) are for this device too.
    bool mine = Mine(b) || (b & 0xF8) == 0xF0;
    log += " " + Hex2(b) + (mine ? "" : "-");
    if (!mine) return NACK;
    return b & 1 ? TRANSMIT : RECEIVE;
  }
  bool Written(uint8_t b) override {
    log += " " + Hex2(b);
    return true;
  }
  int NextByte() override {
    int b = sent < reply.size() ? reply[sent++] : 0xFF;
    log += " r" + Hex2(b);
    return b;
  }
  void Started() override {
    log += inTransfer ? " Sr" : " S";
    inTransfer = true;
  }
  void Stopped() override {
    log += " P";
    inTransfer = false;
  }
};
