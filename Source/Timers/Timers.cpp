// The 1 ms tick: Timer 4 at priority 1. It keeps the stopwatches, the
// software calendar (no battery clock: every reset starts at 01-01-2000),
// and the millisecond duties of the card LED, card detect, sound, the I2C
// time-out and the pin measurements. Only increments, compares and single
// register writes, and the calendar once a second.
#include <initializer_list>
#include "Hal.h"
#include "Chip.h"
#include "Ondravel.h"
#include "OVBasic/External.h"
#include "OVBasic/I2C.h"
#include "OVBasic/Misc.h"

volatile unsigned int mSecTimer, TickTimer, PauseTimer, IntPauseTimer, SecondsTimer;
volatile int second, minute, hour, day = 1, month = 1, year = 2000;
volatile int SDActivityLED, SDCardRemoved;


static const unsigned char DaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The measurement channels 1 to 4: pins 11 to 14.
#define FIRST_MEASURED_PIN 11

void initTimers(void) {
  // What the C start-up's clearing gives these after any reset.
  mSecTimer = 0;
  TickTimer = 0;
  PauseTimer = 0;
  IntPauseTimer = 0;
  SecondsTimer = 0;
  second = 0;
  minute = 0;
  hour = 0;
  day = 1;
  month = 1;
  year = 2000;
  SDActivityLED = 0;
  SoundPlay = 0;
  I2C_Timer = 0;
  for (volatile int *m : {&INT1Count, &INT2Count, &INT3Count, &INT4Count, &INT1Value, &INT2Value, &INT3Value, &INT4Value})
    *m = 0;

  PR4 = 39999;
  T4CON = 0x8010;
  IPC4CLR = 7u << IPC_PRIORITY_POS(VEC_T4);
  IPC4SET = 1u << IPC_PRIORITY_POS(VEC_T4);
  IFS0CLR = 1u << IRQ_T4;
  IEC0SET = 1u << IRQ_T4;
}

// One second more on the calendar; every fourth year is a leap year.
static void AdvanceClock(void) {
  int s = second + 1;
  if (s < 60) {
    second = s;
    return;
  }
  second = 0;
  int m = minute + 1;
  if (m < 60) {
    minute = m;
    return;
  }
  minute = 0;
  int h = hour + 1;
  if (h < 24) {
    hour = h;
    return;
  }
  hour = 0;
  int len = (month >= 1 && month <= 12) ? DaysInMonth[month] : 31;
  if (month == 2 && year % 4 == 0) len = 29;
  if (day + 1 > len) {
    day = 1;
    if (month + 1 < 13) {
      month = month + 1;
    } else {
      month = 1;
      year = year + 1;
    }
  } else {
    day = day + 1;
  }
}

void T4Interrupt(void) {
  for (int i = 0; i < 4; i++)
    if (ExtCurrentConfig[FIRST_MEASURED_PIN + i] == EXT_PER_IN) *ExtChannelCount[i] = *ExtChannelCount[i] + 1;

  mSecTimer = mSecTimer + 1;
  TickTimer = TickTimer + 1;
  PauseTimer = PauseTimer + 1;
  IntPauseTimer = IntPauseTimer + 1;

  if (I2C_Timer) {
    I2C_Timer = I2C_Timer - 1;
    if (I2C_Timer == 0) {
      I2CStatusSet(I2C_ST_TIMEOUT);
      IFS0SET = 1u << IRQ_I2C1M;
    }
  }

  if ((I2C_Status & I2C_ST_START_PENDING) && !(I2C1STAT & I2CSTAT_S)) {
    I2CStatusClear(I2C_ST_START_PENDING);
    I2C_State = I2C_STATE_START;
    I2C1CONSET = I2CCON_SEN;
  }

  if (SDActivityLED) {
    LATESET = 1u << 1;
    SDActivityLED = SDActivityLED - 1;
    if (SDActivityLED == 0) LATECLR = 1u << 1;
  }

  if (PORTD & (1u << 4)) SDCardRemoved = 1;

  if (SoundPlay > 0) {
    SoundPlay = SoundPlay - 1;
    if (SoundPlay == 0) SoundStop();
  }

  SecondsTimer = SecondsTimer + 1;
  if (SecondsTimer >= 1000) {
    SecondsTimer = 0;
    for (int i = 0; i < 4; i++) {
      if (ExtCurrentConfig[FIRST_MEASURED_PIN + i] != EXT_FREQ_IN) continue;
      *ExtChannelValue[i] = *ExtChannelCount[i];
      *ExtChannelCount[i] = 0;
    }
    AdvanceClock();
  }

  IFS0CLR = 1u << IRQ_T4;
}
