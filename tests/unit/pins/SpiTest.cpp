// SPI( against a device on the pins: mode 0, most significant bit first,
// the clock left high, each speed's clock widths on the board's clock, and
// the messages.
#include <gtest/gtest.h>
#include <vector>
#include "PinsOnBoard.h"

namespace {

constexpr int kMiso = 1, kMosi = 2, kClock = 3;

// A mode 0 device: it reads MOSI as the clock rises and puts its next bit
// on MISO as the clock falls; its first bit is there from the start.
struct Device {
  PinDriver miso{"a test SPI device", ConnectorIn(kMiso).port, ConnectorIn(kMiso).bit};
  int out = 0, sent = 0, got = 0, bits = 0;
  int clock = 0;
  std::vector<uint64_t> rises, falls;
};
Device *g_device;

void Watch(void *, int port, int bit, int level) {
  Device &d = *g_device;
  if (port != ConnectorOut(kClock).port || bit != ConnectorOut(kClock).bit || level == d.clock) return;
  d.clock = level;
  if (level) {
    d.rises.push_back(BoardNow());
    d.got = d.got << 1 | LineLevel(kMosi);
    d.bits++;
  } else {
    d.falls.push_back(BoardNow());
    if (d.bits) PinDrive(d.miso, d.out >> (7 - d.bits) & 1);
  }
}

struct Exchange {
  int sent, received;
  std::vector<uint64_t> rises, falls;
};

Exchange Swap(const std::string &call, int deviceByte) {
  Device d;
  d.out = deviceByte;
  d.clock = LineLevel(kClock);
  g_device = &d;
  PinDrive(d.miso, deviceByte >> 7 & 1);
  PinWatch(Watch, nullptr);
  std::string e = Do("R = " + call);
  PinUnwatch(Watch, nullptr);
  EXPECT_EQ(e, "") << call;
  EXPECT_EQ(d.bits, 8) << call;
  EXPECT_EQ(LineLevel(kClock), 1) << "the clock is left high";
  return {d.got, (int)Num("R"), d.rises, d.falls};
}

TEST(Spi, ModeZeroMostSignificantBitFirst) {
  OnBoard([] {
    PinsPowerUp();
    Do("SETPIN 1, 2: SETPIN 2, 8: SETPIN 3, 8");
    for (auto [data, device] : {std::pair{0xA5, 0x3C}, {0x01, 0x80}, {0x1FF, 0xFF}, {0, 0x00}}) {
      Exchange x = Swap("SPI(1, 2, 3, " + std::to_string(data) + ")", device);
      EXPECT_EQ(x.sent, data & 0xFF) << data;       // only the low eight bits go
      EXPECT_EQ(x.received, device) << data;
    }
    EXPECT_EQ(Swap("SPI(1, 2, 3)", 0x42).sent, 0);   // no data: zero
    Do("SETPIN 2, 9: SETPIN 3, 9");   // open collector works too, held high outside
    PinSource upMosi(2), upClock(3);
    upMosi.Drive(1);
    upClock.Drive(1);
    EXPECT_EQ(Swap("SPI(1, 2, 3, &H5A)", 0x99).received, 0x99);
    PinDetach(upMosi.driver);
    PinDetach(upClock.driver);
  });
}

TEST(Spi, EachSpeedHasItsClockWidths) {
  // counts of 12.5 ns: a pin call is 20; M adds 16 and L 176 turns of the
  // delay loop (4 each) with the clock low, and waits 627 or 7027 core timer
  // counts (2 each) with it high.
  const struct {
    const char *speed;
    uint64_t high, low;
  } rows[] = {
      {"H", 40, 40},
      {"M", 40 + 627 * 2, 40 + 16 * 4},
      {"\"L\"", 40 + 7027 * 2, 40 + 176 * 4},
      {"medium", 40 + 627 * 2, 40 + 16 * 4},
  };
  OnBoard([&] {
    PinsPowerUp();
    Do("SETPIN 1, 2: SETPIN 2, 8: SETPIN 3, 8");
    Swap("SPI(1, 2, 3)", 0);   // from here on each exchange starts with the clock high
    for (const auto &r : rows) {
      SCOPED_TRACE(r.speed);
      Exchange x = Swap(std::string("SPI(1, 2, 3, 0, ") + r.speed + ")", 0);
      ASSERT_EQ(x.rises.size(), 8u);
      ASSERT_EQ(x.falls.size(), 8u);
      for (size_t i = 0; i < 8; i++) {
        EXPECT_NEAR((double)(x.rises[i] - x.falls[i]), (double)r.low, 1.0) << i;
        if (i < 7) {
          EXPECT_NEAR((double)(x.falls[i + 1] - x.rises[i]), (double)r.high, 1.0) << i;
        }
      }
    }
  });
}

TEST(Spi, Messages) {
  const struct {
    const char *call, *error;
  } rows[] = {
      {"SPI(1, 2)", "Error: Invalid number of parameters"},
      {"SPI(1, 2, 3, 4,)", "Error: Invalid number of parameters"},
      {"SPI(1, 2, 3, 4, X)", "Error: Invalid speed specification"},
      {"SPI(0, 2, 3)", "Error: Invalid pin number"},
      {"SPI(1, 2, 21)", "Error: Invalid pin number"},
      {"SPI(4, 2, 3)", "Error: Pin is not configured for input"},
      {"SPI(1, 5, 3)", "Error: Pin is not configured for output"},
      {"SPI(1, 2, 6)", "Error: Pin is not configured for output"},
  };
  OnBoard([&] {
    PinsPowerUp();
    Do("SETPIN 1, 2: SETPIN 2, 8: SETPIN 3, 8: SETPIN 5, 2: SETPIN 6, 2");
    for (const auto &r : rows) EXPECT_EQ(Do(std::string("PRINT ") + r.call), r.error) << r.call;
  });
}

}  // namespace
