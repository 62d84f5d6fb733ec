// ADC1: one sample-and-hold on AN0..AN15 (RB0..RB15), 10 bits against AVdd
// and AVss. Setting SAMP starts sampling (and clears DONE); with the
// automatic trigger the conversion starts after SAMC TAD, with the manual
// one when SAMP is cleared; it takes 12 TAD, then the result is in ADC1BUF0
// in the FORM chosen, DONE is set and the ADC1 flag raised. The voltage is
// the one on the pin as sampling ends. AD1PCFG is kept here: its clear bits
// give the pins to the ADC (the ports read them as 0).
#pragma once
#include <cstdint>

// The 10-bit result for a voltage (0 to 1023), as the converter rounds it.
uint32_t AdcCode(double volts);
