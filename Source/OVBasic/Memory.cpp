// PEEK and POKE: one byte of processor memory, unchecked, as on the board.
// An address where nothing answers is the bus error it is on the chip: the
// exception report and a software reset.
// Modules: functions (PEEK) and commands (POKE).
#include <cstdint>
#include "Hal.h"
#include "Ondravel.h"

// PEEK(hi, lo)
void fun_peek(void) {
  getargs(&ep, 3, ",");
  if (argc != 3) error("Invalid syntax");
  int hi = getinteger(argv[0]);
  int lo = getinteger(argv[2]);
  uint32_t addr = ((uint32_t)hi << 16) | (uint32_t)lo;
  uint8_t b;
  if (!BusRead8(addr, &b)) RaiseBusError(addr, false);
  fret = b;
}

// POKE hi, lo, value
void cmd_poke(void) {
  getargs(&cmdline, 5, ",");
  if (argc != 5) error("Invalid syntax");
  int hi = getinteger(argv[0]);
  int lo = getinteger(argv[2]);
  int value = getinteger(argv[4]);
  uint32_t addr = (uint32_t)hi * 65536u + (uint32_t)lo;
  if (!BusWrite8(addr, (uint8_t)value)) RaiseBusError(addr, true);
  // a program that pokes its own text must not run from what was remembered about it
  uint32_t phys = addr & 0x1FFFFFFFu, pm = RAM_PMEMORY_OFFSET;
  if (phys >= pm && phys < pm + PROG_SIZE + 4) ProgramChanged();
}
