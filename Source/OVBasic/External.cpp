// The external pins, serial ports and I2C as the rest of the firmware sees
// them. Until the pins, ports and bus are built, every pin reads as not
// configured and every port as closed; the program-interrupt poll still reads
// these through the same names.
#include "Ondravel.h"

int ExtCurrentConfig[NBRPINS + 1];
char *com1_interrupt, *com2_interrupt;
int com1_ilevel, com2_ilevel;
volatile unsigned int I2C_Status;
char *I2C_IntLine, *I2C_Slave_Receive_IntLine, *I2C_Slave_Send_IntLine;

void initExtIO(void) {
  for (int i = 1; i <= NBRPINS; i++) ExtCurrentConfig[i] = 0;
  ExtCurrentConfig[0] = 2;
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
  for (int i = 0; i <= NBRPINS; i++) inttbl[i].intp = nullptr;
  IntPinMask = 0;
  InterruptReturn = nullptr;
  com1_interrupt = com2_interrupt = nullptr;
  I2C_Status = 0;
}

int SerialRxStatus(int comnbr) {
  (void)comnbr;
  return 0;
}

int SerialGetchar(int comnbr) {
  (void)comnbr;
  return -1;
}

void SerialPutchar(int comnbr, char c) {
  (void)comnbr;
  (void)c;
}
