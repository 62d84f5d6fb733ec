// The external pins 1 to 20 and the on-board pin 0: their configuration
// codes (the codes of SETPIN), the operations that configure, drive and read
// a pin, and the measurement registers of pins 11 to 14 (channels 1 to 4),
// which the edge interrupts and the tick keep. ClearExternalIO returns every
// pin, the serial ports, the I2C bus and the program interrupts to their
// power-up state.
#pragma once

#define NBRPINS 20

// Configuration codes (ExtCurrentConfig).
#define EXT_NOT_CONFIG        0
#define EXT_ANA_IN            1     // volts, pins 1 to 10
#define EXT_DIG_IN            2
#define EXT_FREQ_IN           3     // hertz, pins 11 to 14
#define EXT_PER_IN            4     // milliseconds between rising edges, pins 11 to 14
#define EXT_CNT_IN            5     // rising edges counted, pins 11 to 14
#define EXT_INT_HI            6     // digital input, program interrupt on a rise
#define EXT_INT_LO            7     // digital input, program interrupt on a fall
#define EXT_DIG_OUT           8
#define EXT_OC_OUT            9     // open collector, pins 11 to 20
#define EXT_COM_RESERVED      100   // taken by a serial port or the I2C bus
#define EXT_CONSOLE_RESERVED  101   // taken by the serial console (kept across ClearExternalIO)

extern int ExtCurrentConfig[NBRPINS + 1];
extern volatile int INT1Count, INT2Count, INT3Count, INT4Count;
extern volatile int INT1Value, INT2Value, INT3Value, INT4Value;
// The same registers by channel (0 to 3: pins 11 to 14).
extern volatile int *const ExtChannelCount[4];
extern volatile int *const ExtChannelValue[4];

void initExtIO(void);
int ExtCfg(int pin, int cfg);    // 1 if applied, 0 if the pin or the code is not allowed; never an error
int ExtSet(int pin, int val);    // the pin's output latch; 1 for pins 0 to 20, else 0
int ExtInp(int pin, int *val);   // by its configuration; 0 when the pin cannot be read
void ClearExternalIO(void);
