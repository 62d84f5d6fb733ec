// SOUND frequency, duration [, duty]: a square wave on OC2, Timer 2 giving
// the period and OC2RS the time high. The statement only starts the tone;
// the tick stops it when SoundPlay has counted down.
// Module: Misc.
#include "Misc.h"
#include "OVBasic.h"

volatile int SoundPlay;   // what is left of the tone, counted down by the tick

void cmd_sound(void) {
  static int sf;   // the frequency playing, so the same one again does not restart it
  getargs(&cmdline, 5, ",");
  if (argc < 3) error("Invalid syntax");
  int f = getinteger(argv[0]);
  int duration = getinteger(argv[2]);
  int duty = argc == 5 ? OVround(getnumber(argv[4]) * 10) : 500;   // tenths of a percent
  if (f == 0 || duration == 0) {
    SoundStop();
    return;
  }
  if (f < 20 || f > 1000000 || duration < 0 || duty < 0 || duty > 1000) error("Number out of bounds");

  // Timer 2 counts 80 MHz, or 80 MHz / 64 where 1:1 would not fit in 16 bits.
  bool slow = f < 1250;
  int period = 80000000 / f;
  if (slow) period /= 64;
  if (SoundPlay && f == sf) {
    OC2RS = (unsigned int)(period * duty / 1000);   // from the next period: no glitch
    SoundPlay = duration;
    return;
  }
  OC2RS = (unsigned int)(period * duty / 1000);
  sf = f;
  OC2R = 0;
  SoundPlay = duration;
  OC2CON = 0x8006;   // on, PWM without the fault input, Timer 2
  T2CON = slow ? 0x60 : 0;
  TMR2 = 0;
  PR2 = (unsigned int)period;
  T2CONSET = TCON_ON;
}
