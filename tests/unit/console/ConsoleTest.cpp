// The console on the manual clock: the USB service in T1Interrupt (enumeration,
// receive into the ring, abort, banner replay, the transmit double buffer),
// the readers and the ring's limits.
#include <gtest/gtest.h>
#include "Chip.h"
#include "Main/Console.h"
#include "platform/OnBoard.h"
#include "Ondravel.h"
#include "UsbCdc.h"

namespace {

// Start-up's steps up to the USB service tick.
void StartConsole() {
  ClockAndInterrupts();
  StartUsbConsole();
}

std::string Queued() {
  std::string s;
  for (int i = InpQueueTail; i != InpQueueHead; i = (i + 1) % INP_QUEUE_SIZE) s += (char)InpQueue[i];
  return s;
}

void OnConsole(TestUsbPort &port, std::function<void()> body) {
  BoardOptions o;
  o.usb = &port;
  OnBoard(
      [&] {
        StartConsole();
        body();
      },
      o);
}

}  // namespace

TEST(UsbConsole, OutputBeforeEnumerationIsDiscardedThenFlows) {
  TestUsbPort port;
  OnConsole(port, [&] {
    USBPutchar('x');
    EXPECT_EQ(USB_NbrCharsInTxBuf, 0);
    AdvanceMs(5);
    ASSERT_EQ(USBDeviceState, CONFIGURED_STATE);
    std::string text;
    for (int i = 0; i < 150; i++) text += (char)('A' + i % 26);
    for (char c : text) USBPutchar(c);   // waits for the service when a buffer fills
    AdvanceMs(1);
    EXPECT_EQ(port.fromDevice, text);
  });
}

TEST(UsbConsole, NoHostMeansNoEnumerationAndNothingKept) {
  BoardOptions o;   // no cable
  OnBoard(
      [] {
        StartConsole();
        AdvanceMs(10);
        EXPECT_NE(USBDeviceState, CONFIGURED_STATE);
        USBPutchar('x');
        EXPECT_EQ(USB_NbrCharsInTxBuf, 0);
      },
      o);
}

TEST(UsbConsole, FirstReceivedByteReplaysTheBannerOnce) {
  TestUsbPort port;
  OnConsole(port, [&] {
    AdvanceMs(5);
    PrintSignonToUSB = 1;
    port.toDevice = "a";
    AdvanceMs(1);
    EXPECT_EQ(port.fromDevice, std::string(SignOn));
    EXPECT_EQ(Queued(), "a");
    port.fromDevice.clear();
    port.toDevice = "b";
    AdvanceMs(1);
    EXPECT_EQ(port.fromDevice, "");
    EXPECT_EQ(Queued(), "ab");
  });
}

TEST(UsbConsole, CtrlCRequestsAbortButIsDataDuringATransfer) {
  TestUsbPort port;
  OnConsole(port, [&] {
    AdvanceMs(5);
    OVAbort = 0;
    FileXfr = 1;
    port.toDevice = "\x03";
    AdvanceMs(1);
    EXPECT_EQ(OVAbort, 0);
    FileXfr = 0;
    port.toDevice = "\x03";
    AdvanceMs(1);
    EXPECT_EQ(OVAbort, 1);
    EXPECT_EQ(Queued(), "\x03\x03");   // the 3 stays queued; the prompt loop drains it
    EXPECT_THROW(OVInkey(), MarkJump);
    ConsoleSettling = 1;               // start-up: no prompt loop to go to
    EXPECT_EQ(OVInkey(), 3);
    ConsoleSettling = 0;
    OVAbort = 0;
  });
}

TEST(UsbConsole, GetcharTurnsCarriageReturnIntoLineFeedOnly) {
  TestUsbPort port;
  OnConsole(port, [&] {
    AdvanceMs(5);
    port.toDevice = std::string("\r\x7f\xc8z", 4);
    EXPECT_EQ(OVgetchar(), '\n');
    EXPECT_EQ((unsigned char)OVgetchar(), 0x7f);
    EXPECT_EQ((unsigned char)OVgetchar(), 0xc8);
    EXPECT_EQ(OVgetchar(), 'z');
    EXPECT_EQ(OVInkey(), -1);
  });
}

TEST(UsbConsole, AFullRingDropsTheNewByte) {
  OnBoard([] {
    ConsoleReset();
    for (int i = 0; i < 300; i++) InpQueuePut((unsigned char)(i & 0x7f));
    EXPECT_EQ(Queued().size(), 255u);
    EXPECT_EQ(OVInkey(), 0);   // the oldest is still first
  });
}

TEST(UsbConsole, AHostThatStopsReadingCostsOneBoundedWait) {
  TestUsbPort port;
  OnConsole(port, [&] {
    AdvanceMs(5);
    IEC0CLR = 1u << IRQ_T1;   // the service never empties the buffer
    USB_NbrCharsInTxBuf = USB_TX_SIZE;
    USBPutchar('x');
    EXPECT_EQ(DelayCnt, 57000);
    EXPECT_EQ(USB_NbrCharsInTxBuf, USB_TX_SIZE);   // dropped
    uint64_t before = BoardNow();
    USBPutchar('y');
    EXPECT_EQ(BoardNow(), before);   // no second wait until a byte is stored
    IEC0SET = 1u << IRQ_T1;
    AdvanceMs(1);
    USBPutchar('z');
    EXPECT_EQ(DelayCnt, 0);
  });
}

// A string sent as one run must reach the host and take the machine's time
// exactly as the same bytes one at a time do: before enumeration, through
// buffers that fill and wait, and against a host that stops reading.
TEST(UsbConsole, ARunSendsAndWaitsAsTheBytesDo) {
  struct Seen {
    std::string sent;
    std::vector<uint64_t> times;
    std::vector<int> counts;
  };
  auto scenario = [](bool asRun) {
    Seen seen;
    TestUsbPort port;
    OnConsole(port, [&] {
      uint64_t start = BoardNow();
      std::string text;
      for (int i = 0; i < 200; i++) text += (char)('A' + i % 26);
      auto put = [&](const std::string &s) {
        if (asRun) OVputs(s.data(), (int)s.size());
        else for (char c : s) OVputchar(c);
        seen.times.push_back(BoardNow() - start);
        seen.counts.push_back(USB_NbrCharsInTxBuf * 100000 + DelayCnt);
      };
      put("lost before enumeration");
      AdvanceMs(5);
      put(text);
      put("\r\n" + text.substr(0, 63));
      AdvanceMs(1);
      IEC0CLR = 1u << IRQ_T1;   // the host stops reading
      put(text.substr(0, 70));
      put("more");
      IEC0SET = 1u << IRQ_T1;
      AdvanceMs(1);
      put("after");
      AdvanceMs(1);
      seen.sent = port.fromDevice;
    });
    return seen;
  };
  Seen run = scenario(true), bytes = scenario(false);
  EXPECT_EQ(run.sent, bytes.sent);
  EXPECT_EQ(run.times, bytes.times);
  EXPECT_EQ(run.counts, bytes.counts);
}

// Ticks that find nothing to do pass unseen while the line is quiet, but
// the count reads as if every one had matched, and the first tick after
// typing or output still comes on its 20 us beat.
TEST(UsbConsole, QuietTicksKeepTheirBeat) {
  TestUsbPort port;
  OnConsole(port, [&] {
    uint64_t beat0 = BoardNow() + 80 * COUNTS_PER_US;   // the first period is 80 us, then 20 us
    AdvanceMs(5);
    ASSERT_EQ(USBDeviceState, CONFIGURED_STATE);
    auto phase = [&] { return (BoardNow() - beat0) % (20 * COUNTS_PER_US); };
    for (uint64_t us : {3000, 7, 1013, 20, 5}) {
      AdvanceUs(us);
      EXPECT_EQ((uint32_t)TMR1, (uint32_t)(phase() / 8)) << us;
    }
    uint64_t toBeat = 20 * COUNTS_PER_US - phase();
    port.toDevice = "k";
    BoardAdvance(toBeat - 1);
    EXPECT_EQ(Queued(), "");
    BoardAdvance(1);
    EXPECT_EQ(Queued(), "k");   // read at the next beat
    AdvanceMs(2);
    OVputchar('o');
    BoardAdvance(20 * COUNTS_PER_US - phase());
    CDCTxService();
    EXPECT_EQ(port.fromDevice.back(), 'o');
  });
}
