// The external pins. Until the pins are built (SETPIN and PIN answer that
// they are not implemented yet), every pin stays not configured and reads
// as nothing; ClearExternalIO already releases the serial ports and the I2C
// bus through their own modules and switches every program interrupt off.
#include "External.h"
#include "I2C.h"
#include "Misc.h"
#include "OVBasic.h"
#include "Serial/serial.h"

int ExtCurrentConfig[NBRPINS + 1];
volatile int INT1Count, INT2Count, INT3Count, INT4Count;
volatile int INT1Value, INT2Value, INT3Value, INT4Value;

void initExtIO(void) {
  for (int i = 1; i <= NBRPINS; i++) ExtCurrentConfig[i] = EXT_NOT_CONFIG;
  ExtCurrentConfig[0] = EXT_DIG_IN;
  ClearExternalIO();   // after a reset nothing is armed, as the start-up code leaves it
}

int ExtCfg(int pin, int cfg) {
  if (pin < 1 || pin > NBRPINS) return 0;
  ExtCurrentConfig[pin] = cfg;
  return 1;
}

int ExtSet(int pin, int val) {
  (void)val;
  return pin >= 0 && pin <= NBRPINS;
}

int ExtInp(int pin, int *val) {
  (void)pin;
  *val = 0;
  return 0;
}

void ClearExternalIO(void) {
  i2c_disable();
  i2c_slave_disable();
  if (SerialConsole != 1) SerialClose(1);
  if (SerialConsole != 2) SerialClose(2);
  // The console's port stays open, but its interrupt line points into a
  // program that NEW, LOAD or an edit may have moved.
  com1_interrupt = com2_interrupt = nullptr;
  for (int i = 0; i <= NBRPINS; i++) inttbl[i].intp = nullptr;
  IntPinMask = 0;
  InterruptReturn = nullptr;
}
