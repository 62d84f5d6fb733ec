// ADC1 and the core timer on the manual clock: a conversion takes its
// sample and conversion time, holds the voltage as sampling ends, and
// gives the result in the format asked; Compare raises the core timer flag
// at the exact count.
#include <gtest/gtest.h>
#include "Adc.h"
#include "OnBoard.h"
#include "Ports.h"

namespace {

constexpr uint64_t kTad = 128;   // AD1CON3's ADCS = 63 at the peripheral bus's 80 MHz: 1.6 us

void SetUpAdc(uint32_t con1) {
  BusAtSystemClock();
  AD1PCFG = 0xFFFF & ~(1u << 4);
  AD1CON3 = 0x1F3F;
  AD1CON1 = con1;
  AD1CHS = 4u << AD1CHS_CH0SA_POS;   // AN4, RB4
  AD1CON1SET = AD1CON1_ADON;
}

TEST(Adc, ConvertsAtTheEndOfSamplingIn43Tad) {
  OnBoard([] {
    PinDriver source{"a test voltage", PORT_B, 4};
    PinDriveVolts(source, 1.65);
    SetUpAdc(0x00E0);
    AD1CON1SET = AD1CON1_SAMP;
    AdvanceUs(1);
    PinDriveVolts(source, 2.0);       // still sampling: this is what is held
    BoardAdvance(31 * kTad - 80);
    PinDriveVolts(source, 3.3);       // converting: too late
    BoardAdvance(12 * kTad - 1);
    EXPECT_FALSE(AD1CON1 & AD1CON1_DONE);
    BoardAdvance(1);
    EXPECT_TRUE(AD1CON1 & AD1CON1_DONE);
    EXPECT_FALSE(AD1CON1 & AD1CON1_SAMP);
    EXPECT_TRUE(IFS1 & (1u << (IRQ_AD1 - 32)));
    EXPECT_EQ((uint32_t)ADC1BUF0, AdcCode(2.0));
    AD1CON1SET = AD1CON1_SAMP;        // a new sample: not done any more
    EXPECT_FALSE(AD1CON1 & AD1CON1_DONE);
    PinDetach(source);
  });
}

TEST(Adc, CodesFormatsAndTheManualTrigger) {
  EXPECT_EQ(AdcCode(0), 0u);
  EXPECT_EQ(AdcCode(1.65), 512u);
  EXPECT_EQ(AdcCode(3.3), 1023u);
  EXPECT_EQ(AdcCode(1.0), 310u);
  OnBoard([] {
    PinDriver source{"a test voltage", PORT_B, 4};
    PinDriveVolts(source, 3.3);
    const struct {
      uint32_t form, result;
    } forms[] = {{0, 1023}, {1, 511}, {2, 1023u << 6}, {4, 1023}, {5, 511}, {6, 1023u << 22}};
    for (const auto &f : forms) {
      SetUpAdc(0x00E0 | f.form << AD1CON1_FORM_POS);
      AD1CON1SET = AD1CON1_SAMP;
      BoardAdvance(43 * kTad);
      EXPECT_EQ((uint32_t)ADC1BUF0, f.result) << f.form;
    }
    // Manual: sampling lasts until SAMP is cleared, then 12 TAD.
    SetUpAdc(0x0000);
    AD1CON1SET = AD1CON1_SAMP;
    BoardAdvance(100 * kTad);
    EXPECT_FALSE(AD1CON1 & AD1CON1_DONE);
    AD1CON1CLR = AD1CON1_SAMP;
    BoardAdvance(12 * kTad);
    EXPECT_TRUE(AD1CON1 & AD1CON1_DONE);
    PinDetach(source);
  });
}

TEST(CoreTimer, CompareRaisesItsFlagAtTheCount) {
  OnBoard([] {
    CP0Write(CP0_COUNT, 1000);
    CP0Write(CP0_COMPARE, 1600);
    BoardAdvance(2 * 600 - 1);
    EXPECT_FALSE(IFS0 & (1u << IRQ_CT));
    BoardAdvance(1);
    EXPECT_TRUE(IFS0 & (1u << IRQ_CT));
    EXPECT_EQ(CP0Read(CP0_COUNT), 1600u);
    // A busy wait on it ends exactly there.
    IFS0CLR = 1u << IRQ_CT;
    CP0Write(CP0_COMPARE, CP0Read(CP0_COUNT) + 7027);
    uint64_t t0 = BoardNow();
    while (!(IFS0 & (1u << IRQ_CT))) BoardSpin();
    EXPECT_EQ(BoardNow() - t0, 7027u * 2);
  });
}

}  // namespace
