// The descriptors a PC reads at enumeration: a CDC abstract-control-model
// device with one communications and one data interface.
#include <gtest/gtest.h>
#include <string>
#include "UsbCdc.h"

TEST(UsbDescriptors, DeviceDescriptor) {
  const uint8_t *d = device_dsc;
  EXPECT_EQ(d[0], 18);
  EXPECT_EQ(d[1], 1);
  EXPECT_EQ(d[2] | d[3] << 8, 0x0200);
  EXPECT_EQ(d[4], 2);   // communications
  EXPECT_EQ(d[5], 0);
  EXPECT_EQ(d[6], 0);
  EXPECT_EQ(d[7], 8);
  EXPECT_EQ(d[12] | d[13] << 8, 0x0100);
  EXPECT_EQ(d[14], 1);
  EXPECT_EQ(d[15], 2);
  EXPECT_EQ(d[16], 0);
  EXPECT_EQ(d[17], 1);
}

TEST(UsbDescriptors, ConfigurationWalksAsListed) {
  const uint8_t *c = USB_CD_Ptr[0];
  ASSERT_EQ(c, configDescriptor1);
  EXPECT_EQ(c[2] | c[3] << 8, 67);
  EXPECT_EQ(c[4], 2);      // interfaces
  EXPECT_EQ(c[5], 1);      // configuration value
  EXPECT_EQ(c[7], 0xC0);   // self-powered
  EXPECT_EQ(c[8], 100);    // 200 mA
  // Each descriptor in order: its type, and for class-specific ones the subtype.
  const struct {
    int len, type, b2, b3, b4, b5;   // the bytes after length and type that matter; -1 ignored
  } expect[] = {
      {9, 2, -1, -1, -1, -1},
      {9, 4, 0, 0, 1, 2},            // interface 0, one endpoint, class 2 ...
      {5, 0x24, 0x00, 0x10, 0x01, -1},  // header, bcdCDC 0x0110
      {4, 0x24, 0x02, 0x02, -1, -1},    // ACM: line coding and serial state
      {5, 0x24, 0x06, 0, 1, -1},        // union 0 -> 1
      {5, 0x24, 0x01, 0, 1, -1},        // call management: data interface 1
      {7, 5, 0x82, 0x03, 8, 0},         // EP2 IN interrupt, 8 bytes
      {9, 4, 1, 0, 2, 0x0A},            // interface 1: two endpoints, CDC data
      {7, 5, 0x03, 0x02, 64, 0},        // EP3 OUT bulk 64
      {7, 5, 0x83, 0x02, 64, 0},        // EP3 IN bulk 64
  };
  int at = 0;
  for (const auto &e : expect) {
    ASSERT_LT(at, 67);
    EXPECT_EQ(c[at], e.len) << "at " << at;
    EXPECT_EQ(c[at + 1], e.type) << "at " << at;
    const int want[] = {e.b2, e.b3, e.b4, e.b5};
    for (int k = 0; k < 4; k++) {
      if (want[k] >= 0) {
        EXPECT_EQ(c[at + 2 + k], want[k]) << "at " << at << " byte " << k + 2;
      }
    }
    at += c[at];
  }
  EXPECT_EQ(at, 67);
  EXPECT_EQ(configDescriptor1[9 + 6], 2);   // interface 0 subclass: abstract control model
  EXPECT_EQ(configDescriptor1[9 + 7], 1);   // protocol
  EXPECT_EQ(configDescriptor1[9 + 9 + 5 + 4 + 5 + 5 + 6], 2);   // EP2 interval
}

static std::string Utf16(const uint8_t *sd) {
  std::string s;
  for (int i = 2; i < sd[0]; i += 2) s += (char)sd[i];
  return s;
}

TEST(UsbDescriptors, Strings) {
  EXPECT_EQ(USB_SD_Ptr[0][0], 4);
  EXPECT_EQ(USB_SD_Ptr[0][2] | USB_SD_Ptr[0][3] << 8, 0x0409);
  EXPECT_EQ(Utf16(USB_SD_Ptr[1]), "Tindale Labs");
  EXPECT_EQ(Utf16(USB_SD_Ptr[2]), "Ondravel");
  EXPECT_EQ(USB_SD_Ptr[1][1], 3);
  EXPECT_EQ(USB_SD_Ptr[2][1], 3);
}
