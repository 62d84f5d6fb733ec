// The chip's I2C1 module through its registers alone, as the data sheet
// describes it: master events and their interrupt, the status bits the
// hardware keeps, collisions, and clock stretching by a device.
#include <gtest/gtest.h>
#include "I2cBoard.h"

namespace {

constexpr uint32_t kMaster = 1u << IRQ_I2C1M, kCollision = 1u << IRQ_I2C1B;

// The module on at 100 kHz (5 us half periods) with interrupts left off:
// the test reads the flags.
void ModuleOn() {
  BusAtSystemClock();
  I2C1BRG = 398;
  I2C1CON = I2CCON_ON;
}

// Runs the clock until the master flag is set (at most `us`), then clears it.
bool MasterEventWithin(uint64_t us) {
  for (uint64_t t = 0; t < us && !(IFS0 & kMaster); t++) AdvanceUs(1);
  bool set = IFS0 & kMaster;
  IFS0CLR = kMaster;
  return set;
}

// A device that, once addressed, holds SCL low for `ms`.
struct SlowDevice : LoggingDevice {
  uint64_t ms;
  SlowDevice(int address, uint64_t holdMs) : LoggingDevice(address), ms(holdMs) {}
  void ByteEnd(bool first, bool) override {
    if (!first) return;
    HoldScl();
    ClockSchedule([](void *ctx) { static_cast<SlowDevice *>(ctx)->ReleaseScl(); }, this,
                  BoardNow() + ms * COUNTS_PER_MS);
  }
};

}  // namespace

TEST(I2c1Module, MasterEventsRaiseTheMasterFlagWhenTheyEnd) {
  OnBoard([] {
    ModuleOn();
    LoggingDevice dev(0x50);
    dev.reply = {0x99};
    I2C1CONSET = I2CCON_SEN;
    AdvanceUs(1);
    EXPECT_TRUE(I2C1STAT & I2CSTAT_S);        // seen as SDA falls
    EXPECT_FALSE(IFS0 & kMaster);             // ... but the start ends a half period later
    EXPECT_TRUE(MasterEventWithin(6));
    EXPECT_FALSE(I2C1CON & I2CCON_SEN);       // cleared by the hardware
    I2C1TRN = 0xA0;
    EXPECT_TRUE(I2C1STAT & I2CSTAT_TBF);
    EXPECT_TRUE(I2C1STAT & I2CSTAT_TRSTAT);
    I2C1TRN = 0x55;                            // while a byte goes: lost
    EXPECT_TRUE(I2C1STAT & I2CSTAT_IWCOL);
    EXPECT_TRUE(MasterEventWithin(95));       // nine clocks of 10 us
    EXPECT_FALSE(I2C1STAT & (I2CSTAT_TBF | I2CSTAT_TRSTAT | I2CSTAT_ACKSTAT));
    I2C1STAT = 0;                              // only the error bits can be cleared
    EXPECT_FALSE(I2C1STAT & I2CSTAT_IWCOL);
    EXPECT_TRUE(I2C1STAT & I2CSTAT_S);
    I2C1CONSET = I2CCON_RSEN;
    EXPECT_TRUE(MasterEventWithin(20));
    I2C1TRN = 0xA1;
    EXPECT_TRUE(MasterEventWithin(95));
    I2C1CONSET = I2CCON_RCEN;
    I2C1CONSET = I2CCON_PEN;                   // one event at a time: ignored
    EXPECT_FALSE(I2C1CON & I2CCON_PEN);
    EXPECT_TRUE(MasterEventWithin(85));
    EXPECT_TRUE(I2C1STAT & I2CSTAT_RBF);
    EXPECT_EQ((uint32_t)I2C1RCV, 0x99u);
    EXPECT_FALSE(I2C1STAT & I2CSTAT_RBF);     // reading empties it
    I2C1CONSET = I2CCON_ACKDT | I2CCON_ACKEN;
    EXPECT_TRUE(MasterEventWithin(15));
    I2C1CONSET = I2CCON_PEN;
    EXPECT_TRUE(MasterEventWithin(25));
    EXPECT_TRUE(I2C1STAT & I2CSTAT_P);
    EXPECT_FALSE(I2C1STAT & I2CSTAT_S);
    EXPECT_EQ(dev.log, " S A0 Sr A1 r99 P");
  });
}

TEST(I2c1Module, AStartOnABusHeldLowIsACollision) {
  OnBoard([] {
    ModuleOn();
    PinDriver stuck("a stuck device", I2C_PORT, I2C_SDA_BIT);
    PinDrive(stuck, 0);
    I2C1CONSET = I2CCON_SEN;
    AdvanceUs(1);
    EXPECT_TRUE(IFS0 & kCollision);
    EXPECT_TRUE(I2C1STAT & I2CSTAT_BCL);
    EXPECT_FALSE(I2C1CON & I2CCON_SEN);
    I2C1STATCLR = I2CSTAT_BCL;
    EXPECT_FALSE(I2C1STAT & I2CSTAT_BCL);
  });
}

TEST(I2c1Module, ADeviceStretchingTheClockDelaysTheByte) {
  OnBoard([] {
    ModuleOn();
    SlowDevice dev(0x50, 2);
    I2C1CONSET = I2CCON_SEN;
    ASSERT_TRUE(MasterEventWithin(6));
    I2C1TRN = 0xA0;
    ASSERT_TRUE(MasterEventWithin(95));
    uint64_t t0 = BoardNow();
    I2C1TRN = 0x01;   // its first clock waits for the device to let SCL go
    EXPECT_FALSE(MasterEventWithin(1900));
    EXPECT_TRUE(MasterEventWithin(200));
    EXPECT_NEAR((double)(BoardNow() - t0) / COUNTS_PER_US, 2000 + 85, 10);
    EXPECT_EQ(dev.log, " S A0 01");
  });
}

TEST(I2c1Module, SwitchedOffTheModuleGivesThePinsBack) {
  OnBoard([] {
    ModuleOn();
    TRISDCLR = 1u << I2C_SDA_BIT;   // the port drives RD9 low, but the module has the pin
    LATDCLR = 1u << I2C_SDA_BIT;
    EXPECT_EQ(PinLevel(I2C_PORT, I2C_SDA_BIT), 1);
    I2C1CONCLR = I2CCON_ON;
    EXPECT_EQ(PinLevel(I2C_PORT, I2C_SDA_BIT), 0);
  });
}
