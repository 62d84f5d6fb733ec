// The software serial ports. Until the bit engine is built, opening a port
// is refused with a clear message, so both ports stay closed: nothing is
// received, nothing waits to be sent, and closing has only the interrupt
// line to let go of.
#include "Serial/serial.h"
#include "OVBasic/OVBasic.h"

int SerialConsole;
int com1_buf_size, com2_buf_size;
char *com1_interrupt, *com2_interrupt;
int com1_ilevel, com2_ilevel;

void SerialOpen(char *, int) { error("Serial ports are not available yet"); }

void SerialClose(int comnbr) {
  if (comnbr == 1) com1_interrupt = nullptr;
  if (comnbr == 2) com2_interrupt = nullptr;
}

unsigned char SerialPutchar(int, unsigned char c) { return c; }

int SerialGetchar(int) { return -1; }

int SerialRxStatus(int) { return 0; }

int SerialTxStatus(int) { return 0; }
