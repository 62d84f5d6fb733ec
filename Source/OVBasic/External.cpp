// The external pins: the pin map, configuring, driving and reading a pin,
// SETPIN and PIN(), the edge interrupts of pins 11 to 14, and SPI(), which
// bit-bangs a byte over three of them. Every pin call costs the processor
// the time it takes on the board, so signals made here have their real
// widths on the board's clock.
// Module: External.
#include <cctype>
#include <initializer_list>
#include "External.h"
#include "Chip.h"
#include "Hal.h"
#include "I2C.h"
#include "Misc.h"
#include "Ondravel.h"
#include "Serial/serial.h"

int ExtCurrentConfig[NBRPINS + 1];
volatile int INT1Count, INT2Count, INT3Count, INT4Count;
volatile int INT1Value, INT2Value, INT3Value, INT4Value;
volatile int *const ExtChannelCount[4] = {&INT1Count, &INT2Count, &INT3Count, &INT4Count};
volatile int *const ExtChannelValue[4] = {&INT1Value, &INT2Value, &INT3Value, &INT4Value};

// What a pin call (configure, drive or read one pin) costs: 20 cycles at 80 MHz.
#define PIN_CALL_CYCLES 20
// One turn of SPI('s delay loop.
#define DELAY_LOOP_CYCLES 4

// ---- the pin map ---------------------------------------------------------------------

struct PinPort {
  Sfr tris, lat, odc, port;
  int bit;
};

// Pin 0 is driven on RF0; it is read on RC13 (PIN0_INPUT).
static const PinPort PinMap[NBRPINS + 1] = {
    {TRISF, LATF, ODCF, PORTF, 0},
    {TRISB, LATB, ODCB, PORTB, 4},  {TRISB, LATB, ODCB, PORTB, 3},  {TRISB, LATB, ODCB, PORTB, 6},
    {TRISB, LATB, ODCB, PORTB, 7},  {TRISB, LATB, ODCB, PORTB, 9},  {TRISB, LATB, ODCB, PORTB, 10},
    {TRISB, LATB, ODCB, PORTB, 11}, {TRISB, LATB, ODCB, PORTB, 12}, {TRISB, LATB, ODCB, PORTB, 13},
    {TRISB, LATB, ODCB, PORTB, 15},
    {TRISD, LATD, ODCD, PORTD, 8},  {TRISD, LATD, ODCD, PORTD, 9},  {TRISD, LATD, ODCD, PORTD, 10},
    {TRISD, LATD, ODCD, PORTD, 11},
    {TRISE, LATE, ODCE, PORTE, 2},  {TRISE, LATE, ODCE, PORTE, 3},  {TRISE, LATE, ODCE, PORTE, 4},
    {TRISE, LATE, ODCE, PORTE, 5},  {TRISE, LATE, ODCE, PORTE, 6},  {TRISE, LATE, ODCE, PORTE, 7},
};
#define PIN0_INPUT_BIT 13   // RC13
#define PIN0_PULLUP 1       // CN1
#define FIRST_ANALOG_PIN 1
#define LAST_ANALOG_PIN 10
#define FIRST_MEASURED_PIN 11   // pins 11 to 14: INT1 to INT4
#define LAST_MEASURED_PIN 14
#define FIRST_OC_PIN 11

// The external interrupt of each measurement channel.
static const int ChannelIrq[4] = {IRQ_INT1, IRQ_INT2, IRQ_INT3, IRQ_INT4};
static const int ChannelVector[4] = {VEC_INT1, VEC_INT2, VEC_INT3, VEC_INT4};
static const Sfr ChannelIpc[4] = {IPC1, IPC2, IPC3, IPC4};
#define EDGE_PRIORITY 2

// The PIC32 set and clear forms of a register.
static void SetBits(Sfr r, uint32_t m) { Sfr{r.addr + SFR_SET_OFFSET} = m; }
static void ClearBits(Sfr r, uint32_t m) { Sfr{r.addr + SFR_CLR_OFFSET} = m; }
static void WriteBit(Sfr r, uint32_t m, bool on) { on ? SetBits(r, m) : ClearBits(r, m); }

// A channel's edge interrupt set up afresh: flag clear, priority 2, rising
// edge; armed (with its value and count zeroed) or left disabled.
static void EdgeInterrupt(int ch, bool armed) {
  uint32_t flag = 1u << ChannelIrq[ch];
  IFS0CLR = flag;
  if (armed) {
    *ExtChannelValue[ch] = 0;
    *ExtChannelCount[ch] = 0;
  }
  int pos = IPC_PRIORITY_POS(ChannelVector[ch]);
  ClearBits(ChannelIpc[ch], 7u << pos);
  SetBits(ChannelIpc[ch], (uint32_t)EDGE_PRIORITY << pos);
  INTCONSET = INTCON_INT0EP << (ch + 1);
  WriteBit(IEC0, flag, armed);
}

// ---- configure, drive, read -------------------------------------------------------------

void initExtIO(void) {
  for (int pin = 1; pin <= NBRPINS; pin++) {
    ExtCfg(pin, EXT_NOT_CONFIG);
    ExtSet(pin, 0);
  }
  CNPUESET = 1u << PIN0_PULLUP;
  TRISCSET = 1u << PIN0_INPUT_BIT;
  LATFCLR = 1u << PinMap[0].bit;
  TRISFCLR = 1u << PinMap[0].bit;
  AD1CON1 = 0x00E0;   // converts at the end of sampling, integer result
  AD1CSSL = 0;
  AD1CON2 = 0;        // AVdd and AVss
  AD1CON3 = 0x1F3F;   // 31 TAD of sampling, TAD 128 peripheral clocks (1.6 us)
  ExtCurrentConfig[0] = EXT_DIG_IN;
  AD1CON1SET = AD1CON1_ADON;
  ClearExternalIO();   // after a reset nothing is armed, as the start-up code leaves it
}

int ExtCfg(int pin, int cfg) {
  if (pin < 1 || pin > NBRPINS) return 0;
  bool measured = pin >= FIRST_MEASURED_PIN && pin <= LAST_MEASURED_PIN;
  if (measured) EdgeInterrupt(pin - FIRST_MEASURED_PIN, false);
  inttbl[pin].intp = nullptr;
  IntPinMask &= ~(1u << pin);

  bool input = true, analog = false, openDrain = true;
  switch (cfg) {
    case EXT_NOT_CONFIG:
    case EXT_DIG_IN:
    case EXT_INT_HI:
    case EXT_INT_LO:
      break;
    case EXT_ANA_IN:
      if (pin > LAST_ANALOG_PIN) return 0;
      analog = true;
      break;
    case EXT_FREQ_IN:
    case EXT_PER_IN:
    case EXT_CNT_IN:
      if (!measured) return 0;
      EdgeInterrupt(pin - FIRST_MEASURED_PIN, true);
      break;
    case EXT_DIG_OUT:
      input = false;
      openDrain = false;
      break;
    case EXT_OC_OUT:
      if (pin < FIRST_OC_PIN) return 0;
      input = false;
      break;
    case EXT_COM_RESERVED:
    case EXT_CONSOLE_RESERVED:
      ExtCurrentConfig[pin] = cfg;
      return 1;
    default:
      return 0;
  }

  ExtCurrentConfig[pin] = cfg;
  const PinPort &p = PinMap[pin];
  uint32_t m = 1u << p.bit;
  WriteBit(p.tris, m, input);
  if (pin <= LAST_ANALOG_PIN) WriteBit(AD1PCFG, m, !analog);   // a set bit is digital
  else WriteBit(p.odc, m, openDrain);
  BoardSpend(PIN_CALL_CYCLES);
  if (cfg == EXT_NOT_CONFIG) ExtSet(pin, 0);
  return 1;
}

int ExtSet(int pin, int val) {
  if (pin < 0 || pin > NBRPINS) return 0;
  WriteBit(PinMap[pin].lat, 1u << PinMap[pin].bit, val != 0);
  BoardSpend(PIN_CALL_CYCLES);
  return 1;
}

// One conversion of the pin's analog channel (its RB bit), 0 to 1023.
static int Convert(int pin) {
  AD1CHS = (uint32_t)PinMap[pin].bit << AD1CHS_CH0SA_POS;
  AD1CON1SET = AD1CON1_SAMP;
  while (!(AD1CON1 & AD1CON1_DONE) && !OVAbort) BoardSpin();
  return (int)(ADC1BUF0 & 0x3FF);
}

int ExtInp(int pin, int *val) {
  *val = 0;
  if (pin < 0 || pin > NBRPINS) return 0;
  switch (ExtCurrentConfig[pin]) {
    case EXT_DIG_IN:
    case EXT_INT_HI:
    case EXT_INT_LO:
    case EXT_OC_OUT:
      *val = pin == 0 ? (int)(PORTC >> PIN0_INPUT_BIT & 1) : (int)(PinMap[pin].port >> PinMap[pin].bit & 1);
      BoardSpend(PIN_CALL_CYCLES);
      return 1;
    case EXT_ANA_IN:
      *val = Convert(pin);
      return 1;
    case EXT_FREQ_IN:
    case EXT_PER_IN:
      *val = *ExtChannelValue[pin - FIRST_MEASURED_PIN];
      return 1;
    case EXT_CNT_IN:
      *val = *ExtChannelCount[pin - FIRST_MEASURED_PIN];
      return 1;
    default:
      return 0;
  }
}

void ClearExternalIO(void) {
  i2c_disable();
  i2c_slave_disable();
  if (SerialConsole != 1) SerialClose(1);
  if (SerialConsole != 2) SerialClose(2);
  // The console's port stays open, but its interrupt line points into a
  // program that NEW, LOAD or an edit may have moved.
  com1_interrupt = com2_interrupt = nullptr;
  SoundStop();
  for (int pin = 0; pin <= NBRPINS; pin++) {
    inttbl[pin].intp = nullptr;
    if (ExtCurrentConfig[pin] == EXT_CONSOLE_RESERVED) continue;
    ExtCfg(pin, EXT_NOT_CONFIG);
    ExtSet(pin, 0);
  }
  IntPinMask = 0;
  InterruptReturn = nullptr;
}

// ---- the edge interrupts of pins 11 to 14 --------------------------------------------

// A rising edge: the period since the last one, or one more edge counted.
static void EdgeSeen(int ch) {
  if (ExtCurrentConfig[FIRST_MEASURED_PIN + ch] == EXT_PER_IN) {
    *ExtChannelValue[ch] = *ExtChannelCount[ch];
    *ExtChannelCount[ch] = 0;
  } else {
    *ExtChannelCount[ch] = *ExtChannelCount[ch] + 1;
  }
  IFS0CLR = 1u << ChannelIrq[ch];
}

void INT1Interrupt(void) { EdgeSeen(0); }
void INT2Interrupt(void) { EdgeSeen(1); }
void INT3Interrupt(void) { EdgeSeen(2); }
void INT4Interrupt(void) { EdgeSeen(3); }

// ---- SETPIN, PIN() = and PIN() ----------------------------------------------------------

static int PinNumber(char *p) {
  int pin = getinteger(p);
  if (pin < 0 || pin > NBRPINS) error("Invalid pin number");
  return pin;
}

static void NotAllocated(int pin) {
  if (ExtCurrentConfig[pin] >= EXT_COM_RESERVED) error("Pin is allocated to a communications function");
}

void cmd_setpin(void) {
  getargs(&cmdline, 5, ",");
  if (argc < 3 || (argc & 1) == 0) error("Invalid syntax");
  int pin = PinNumber(argv[0]);
  NotAllocated(pin);
  int cfg = getinteger(argv[2]);
  if (!ExtCfg(pin, cfg)) error("Invalid configuration value");
  if (cfg == EXT_INT_HI || cfg == EXT_INT_LO) {
    if (argc != 5) error("Line number for the interrupt is not specified");
    inttbl[pin].intp = findline(getinteger(argv[4]), 1);
    ExtInp(pin, &inttbl[pin].last);
    inttbl[pin].lohi = cfg == EXT_INT_HI;
    IntPinMask |= 1u << pin;
  } else if (argc >= 4) {
    error("Line number is only used for interrupts");
  }
}

// PIN(pin) = value: cmdline is the text after the opening bracket.
void cmd_pin(void) {
  int pin = PinNumber(cmdline);
  NotAllocated(pin);
  char *p = getclosebracket(cmdline);
  while (*p && *p != TKN(T_EQUAL)) p++;
  if (*p) p++;
  while (*p == ' ') p++;
  if (*p == 0) error("Invalid syntax");
  ExtSet(pin, getinteger(p));
}

// The mean of the middle six of ten conversions, in volts.
static float AnalogVolts(int pin, int first) {
  int sample[10];
  sample[0] = first;
  for (int i = 1; i < 10; i++) ExtInp(pin, &sample[i]);
  for (int i = 1; i < 10; i++) {   // descending
    int v = sample[i], j = i;
    for (; j > 0 && sample[j - 1] < v; j--) sample[j] = sample[j - 1];
    sample[j] = v;
  }
  int sum = 0;
  for (int i = 2; i < 8; i++) sum += sample[i];
  return (float)((double)sum * 3.3 / 6144.0);
}

void fun_pin(void) {
  int pin = PinNumber(FunctionArg());
  int v;
  if (!ExtInp(pin, &v)) error("Pin not configured for input");
  switch (ExtCurrentConfig[pin]) {
    case EXT_ANA_IN:
      fret = AnalogVolts(pin, v);
      break;
    case EXT_FREQ_IN:
    case EXT_PER_IN:
    case EXT_CNT_IN:
      fret = (float)v;
      break;
    default:
      fret = (float)(pin == 0 ? !v : v);   // pin 0's switch pulls low
  }
}

// ---- SPI( ------------------------------------------------------------------------------

// Waits on the core timer (40 MHz) until it has counted `ticks` more.
static void CoreTimerWait(uint32_t ticks) {
  CP0Write(CP0_COMPARE, CP0Read(CP0_COUNT) + ticks);
  IFS0CLR = 1u << IRQ_CT;
  while (!(IFS0 & (1u << IRQ_CT))) BoardSpin();
}

// The speed letter: H(igh), M(edium) or L(ow), written bare or quoted.
static int SpiSpeed(char *arg) {
  char c = *arg;
  if (c == '"') c = *getCstring(arg);
  switch (toupper((unsigned char)c)) {
    case 'H': return 0;
    case 'M': return 16;
    case 'L': return 176;
    default: error("Invalid speed specification");
  }
  return 0;
}

// SPI(rx, tx, clock [, data [, speed]]): eight bits out and in, most
// significant first; each bit goes out with the clock low and is read after
// the clock rises, and the clock is left high.
void fun_spi(void) {
  getfunargs(9, ",");
  if (argc < 5 || (argc & 1) == 0) error("Invalid number of parameters");
  int rx = getinteger(argv[0]), tx = getinteger(argv[2]), clk = getinteger(argv[4]);
  int data = argc >= 7 ? getinteger(argv[6]) : 0;
  int speed = argc == 9 ? SpiSpeed(argv[8]) : 0;
  for (int pin : {rx, tx, clk})
    if (pin < 1 || pin > NBRPINS) error("Invalid pin number");
  if (ExtCurrentConfig[rx] != EXT_DIG_IN) error("Pin is not configured for input");
  for (int pin : {tx, clk})
    if (ExtCurrentConfig[pin] != EXT_DIG_OUT && ExtCurrentConfig[pin] != EXT_OC_OUT)
      error("Pin is not configured for output");
  int in = 0;
  for (int bit = 7; bit >= 0; bit--) {
    ExtSet(clk, 0);
    if (speed) BoardSpend((uint32_t)speed * DELAY_LOOP_CYCLES);
    ExtSet(tx, data >> bit & 1);
    ExtSet(clk, 1);
    if (speed) CoreTimerWait((uint32_t)(speed * 1000 - 320) / 25);
    int v;
    ExtInp(rx, &v);
    in = in << 1 | (v & 1);
  }
  fret = (float)in;
}
