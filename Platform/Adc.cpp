// Two events: the end of sampling (the voltage held) and the end of the
// conversion (the result stored).
#include "Adc.h"
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include "BoardInternal.h"
#include "Clock.h"
#include "Interrupts.h"
#include "Ports.h"
#include "RegisterBus.h"

namespace {

void AdcReset();
const Peripheral kAdc{"ADC1", AdcReset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kAdc);

constexpr uint32_t kCon1 = AD1CON1.addr, kCon3 = AD1CON3.addr, kChs = AD1CHS.addr, kBuf = ADC1BUF0.addr;
constexpr uint64_t kConversionTads = 12;
constexpr uint64_t kRcTad = 250 * COUNTS_PER_US / 1000;   // the internal RC clock's TAD, about 250 ns
constexpr int kFullScale = 1024;

bool sampling, converting;
uint32_t held;   // the code of the voltage held for conversion
bool warned;

uint64_t Tad() {
  uint32_t con3 = SfrStored(kCon3);
  if (con3 & AD1CON3_ADRC) return kRcTad;
  return 2 * ((con3 & AD1CON3_ADCS_MASK) + 1) * PeripheralClockCounts();
}

uint64_t SampleTads() {
  uint64_t samc = (SfrStored(kCon3) & AD1CON3_SAMC_MASK) >> AD1CON3_SAMC_POS;
  return samc ? samc : 1;   // 0 TAD is not allowed: the chip takes 1
}

void Converted(void *);
void SampleEnded(void *);

void StartConversion() {
  sampling = false;
  converting = true;
  int channel = (int)((SfrStored(kChs) & AD1CHS_CH0SA_MASK) >> AD1CHS_CH0SA_POS);
  held = AdcCode(PinVoltage(PORT_B, channel));
  SfrStore(kCon1, SfrStored(kCon1) & ~AD1CON1_SAMP);
  ClockSchedule(Converted, nullptr, g_board_now + kConversionTads * Tad());
}

void StartSampling() {
  sampling = true;
  SfrStore(kCon1, SfrStored(kCon1) | AD1CON1_SAMP);
  uint32_t ssrc = SfrStored(kCon1) & AD1CON1_SSRC_MASK;
  if (ssrc == AD1CON1_SSRC_AUTO) {
    ClockSchedule(SampleEnded, nullptr, g_board_now + SampleTads() * Tad());
  } else if (ssrc != 0 && !warned) {
    warned = true;
    fprintf(stderr, "ondravel: ADC1 conversion trigger %u is not modelled; SAMP starts it\n",
            ssrc >> AD1CON1_SSRC_POS);
  }
}

void SampleEnded(void *) { StartConversion(); }

// The result in the format FORM picks: integer or fractional, signed or not, 16 or 32 bits.
uint32_t Formatted(uint32_t code) {
  uint32_t form = (SfrStored(kCon1) & AD1CON1_FORM_MASK) >> AD1CON1_FORM_POS;
  int32_t value = form & 1 ? (int32_t)code - kFullScale / 2 : (int32_t)code;
  if (form & 2) value = (int32_t)((uint32_t)value << (form & 4 ? 22 : 6));
  if (!(form & 4)) return (uint32_t)value & 0xFFFFu;
  return (uint32_t)value;
}

void Converted(void *) {
  converting = false;
  SfrStore(kBuf, Formatted(held));
  SfrStore(kCon1, SfrStored(kCon1) | AD1CON1_DONE);
  IrqRaise(IRQ_AD1);
  if (SfrStored(kCon1) & AD1CON1_ASAM) StartSampling();
}

void Stop() {
  sampling = converting = false;
  ClockCancel(SampleEnded, nullptr);
  ClockCancel(Converted, nullptr);
}

void Con1Written(uint32_t, uint32_t value, uint32_t old) {
  if (!(value & AD1CON1_ADON)) {
    Stop();
    return;
  }
  bool samp = value & AD1CON1_SAMP, was = old & AD1CON1_SAMP;
  if (samp && !was && !converting) {
    SfrStore(kCon1, value & ~AD1CON1_DONE);   // a new sample: the last result is not the answer
    StartSampling();
  } else if (!samp && was && sampling && (value & AD1CON1_SSRC_MASK) != AD1CON1_SSRC_AUTO) {
    StartConversion();   // the manual trigger: clearing SAMP converts
  } else if (!(old & AD1CON1_ADON) && (value & AD1CON1_ASAM)) {
    StartSampling();
  }
}

void AdcReset() {
  Stop();
  warned = false;
  SfrAttach(kAdc, kCon1, nullptr, Con1Written);
  for (uint32_t r : {AD1CON2.addr, AD1CON3.addr, AD1CHS.addr, AD1CSSL.addr, AD1PCFG.addr, ADC1BUF0.addr})
    SfrAttach(kAdc, r, nullptr, nullptr);
}

}  // namespace

uint32_t AdcCode(double volts) {
  double code = std::floor(volts / PIN_VDD * kFullScale + 0.5);
  return code < 0 ? 0 : code > kFullScale - 1 ? kFullScale - 1 : (uint32_t)code;
}
