// The program interrupts and the sound: the table of interrupt sources that
// SETPIN and SETTICK arm, the poll that the statement loop runs between
// statements to divert a running program to a routine, and the sound's
// remaining time, which the tick counts down, with the one way to stop it.
#pragma once
#include <cstdint>
#include "Chip.h"
#include "External.h"
#include "I2C.h"
#include "Serial/serial.h"

// One source: entry 0 is the tick, entries 1 to 20 the pins.
struct s_inttbl {
  int last;            // a pin's value at the previous poll
  char *intp;          // the routine's line; null: the source is off
  unsigned int lohi;   // a pin: 1 fires on a rise, 0 on a fall; the tick: its period in ms
};
extern s_inttbl inttbl[NBRPINS + 1];
// Bit i is set while inttbl[i] (a pin, 1..20) has a routine: whoever arms or
// disarms a pin's interrupt keeps it right, so the poll after every
// statement looks only at armed pins.
extern unsigned int IntPinMask;
// Whether any source of a program interrupt is armed or pending at all: the
// poll after every statement starts (and, mostly, ends) here.
inline bool InterruptArmed(void) {
  // one test of all of them together: the answer is nearly always no
  uintptr_t any = (I2C_Status & (I2C_ST_MASTER_INT | I2C_ST_SLAVE_RCV_INT | I2C_ST_SLAVE_SEND_INT)) |
                  (IntPinMask & ~1u) | (uintptr_t)com1_interrupt | (uintptr_t)com2_interrupt |
                  (uintptr_t)inttbl[0].intp;
  return any != 0;
}
// 1 when it has diverted the program (nextstmt is the routine's line), else 0.
int check_interrupt(void);

extern volatile int SoundPlay;   // ms of sound left, 0 = silent

// Silence: Timer 2 and Output Compare 2 off, their interrupts masked. Used by
// SOUND, by the tick when the time is up (inline: the tick calls nothing)
// and by ClearExternalIO.
inline void SoundStop(void) {
  IEC0CLR = 1u << IRQ_T2;
  T2CON = 0;
  IEC0CLR = 1u << IRQ_OC2;
  IFS0CLR = 1u << IRQ_OC2;
  OC2CONCLR = OCCON_ON;
  SoundPlay = 0;
}
