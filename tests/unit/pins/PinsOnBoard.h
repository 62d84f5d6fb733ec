// The firmware's pins on the board's manual clock: start-up's set-up of the
// tick and the pins, then BASIC typed at the prompt; and the lines of the
// connector, for sources and probes that a test plugs in.
#pragma once
#include <string>
#include "Connector.h"
#include "Harness.h"
#include "OVBasic/External.h"
#include "OVBasic/Misc.h"
#include "flow/FlowTest.h"
#include "platform/OnBoard.h"

inline void PinsPowerUp() {
  ClockAndInterrupts();
  AD1PCFG = 0xFFFF;
  initTimers();
  initExtIO();
  HarnessReset();
}

// A source on pin n's input line, as something plugged into the connector.
struct PinSource {
  PinDriver driver;
  explicit PinSource(int n, const char *who = "a test source")
      : driver(who, ConnectorIn(n).port, ConnectorIn(n).bit) {}
  void Drive(int level) { PinDrive(driver, level); }
  void Volts(double v) { PinDriveVolts(driver, v); }
};

inline int LineLevel(int n) { return PinLevel(ConnectorOut(n).port, ConnectorOut(n).bit); }
inline std::string Do(const std::string &line) { return flowtest::Direct(line); }
