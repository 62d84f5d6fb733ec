// The serial ports on the board's manual clock: the bit engine against a
// UART on the port pins, the rings, flow control, and Timer 5.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Harness.h"
#include "OVBasic/External.h"
#include "Ports.h"
#include "Serial/serial.h"
#include "Uart.h"
#include "platform/OnBoard.h"

namespace {

struct TestPeer : UartPeer {
  std::string toBoard, fromBoard;
  bool ready = true;
  std::vector<SerialPortSettings> settings;
  int Next() override {
    if (toBoard.empty()) return -1;
    int b = (unsigned char)toBoard[0];
    toBoard.erase(0, 1);
    return b;
  }
  void Received(uint8_t b) override { fromBoard += (char)b; }
  bool Ready() override { return ready; }
  void LineSettings(const SerialPortSettings &now) override { settings.push_back(now); }
};

// The firmware's start-up as far as the ports need it.
void StartFirmware() {
  ClockAndInterrupts();
  HarnessReset();
  initExtIO();
}

std::string Open(const std::string &spec, int fnbr = 1) {
  return RunLine("OPEN \"" + spec + "\" AS #" + std::to_string(fnbr));
}

std::string Drain(int port) {
  std::string s;
  for (int c; (c = SerialGetchar(port)) >= 0;) s += (char)c;
  return s;
}

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; i++) s += (char)i;
  return s;
}

constexpr uint64_t kTick = 1388;   // peripheral clocks per engine tick

struct Edge {
  uint64_t at;
  int level;
};
std::vector<Edge> edges;
int watchedBit;
void Record(void *, int port, int bit, int level) {
  if (port == PORT_E && bit == watchedBit) edges.push_back({BoardNow(), level});
}

}  // namespace

TEST(SerialPort, EveryByteBothWaysAtEachRate) {
  for (int baud : {19200, 9600, 1200}) {
    SCOPED_TRACE(baud);
    OnBoard([baud] {
      StartFirmware();
      TestPeer peer;
      UartDevice uart(1, &peer);
      ASSERT_EQ(Open("COM1:" + std::to_string(baud) + ",300"), "");
      ASSERT_EQ(peer.settings.size(), 1u);
      EXPECT_EQ(peer.settings[0].baud, baud);
      peer.toBoard = AllBytes();
      for (int i = 0; i < 256; i++) SerialPutchar(1, (unsigned char)i);
      // both ways at once: 256 frames of 10 bits, and a little
      AdvanceMs(256 * 10 * 1000 / baud + 20);
      EXPECT_EQ(Drain(1), AllBytes());
      EXPECT_EQ(peer.fromBoard, AllBytes());
      EXPECT_EQ(uart.framingErrors, 0);
      RunLine("CLOSE #1");
      ASSERT_EQ(peer.settings.size(), 2u);
      EXPECT_EQ(peer.settings[1].baud, 0);
    });
  }
}

// At 19200 a bit is 3 ticks of 1388 clocks and a frame 31 ticks; at 9600 a
// bit is 6 ticks. 0x55 changes level at every bit.
TEST(SerialPort, BitsLastWholeEngineTicks) {
  struct Case {
    int baud, ticksPerBit;
  } cases[] = {{19200, 3}, {9600, 6}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.baud);
    OnBoard([c] {
      StartFirmware();
      ASSERT_EQ(Open("COM1:" + std::to_string(c.baud)), "");
      edges.clear();
      watchedBit = 3;
      PinWatch(Record, nullptr);
      SerialPutchar(1, 0x55);
      SerialPutchar(1, 0x55);
      AdvanceMs(5);
      PinUnwatch(Record, nullptr);
      // two frames: start, 8 alternating data bits (the last is 0), stop
      ASSERT_EQ(edges.size(), 20u);
      uint64_t bit = c.ticksPerBit * kTick;
      for (int i = 1; i < 10; i++) EXPECT_EQ(edges[i].at - edges[i - 1].at, bit) << i;
      EXPECT_EQ(edges[10].at - edges[0].at, (10 * c.ticksPerBit + 1) * kTick);   // the stop bit's extra tick
      EXPECT_EQ(edges[0].level, 0);
      EXPECT_EQ(edges[19].level, 1);
    });
  }
}

TEST(SerialPort, RingOfEightHoldsSevenAndLosesTheOldest) {
  OnBoard([] {
    StartFirmware();
    TestPeer peer;
    UartDevice uart(2, &peer);
    ASSERT_EQ(Open("COM2:9600,8"), "");
    peer.toBoard = "12345678";
    AdvanceMs(12);
    EXPECT_EQ(SerialRxStatus(2), 7);
    EXPECT_EQ(Num("LOC(#1)"), 7);
    EXPECT_EQ(Drain(2), "2345678");
    EXPECT_EQ(Num("EOF(#1)"), 1);
  });
}

TEST(SerialPort, DefaultsAndPinsTaken) {
  OnBoard([] {
    StartFirmware();
    ASSERT_EQ(Open("COM1:"), "");
    EXPECT_EQ(com1_div, 48);   // 1200 baud
    EXPECT_EQ(com1_buf_size, 128);
    EXPECT_EQ(com1_interrupt, nullptr);
    EXPECT_EQ(ExtCurrentConfig[15], EXT_COM_RESERVED);
    EXPECT_EQ(ExtCurrentConfig[16], EXT_COM_RESERVED);
    EXPECT_EQ(ExtCurrentConfig[17], EXT_NOT_CONFIG);   // no flow control: free
    EXPECT_EQ(ExtCurrentConfig[18], EXT_NOT_CONFIG);
    EXPECT_EQ(TRISE & (1u << 3), 0u);                  // transmit: an output, idle high
    EXPECT_EQ(PinLevel(PORT_E, 3), 1);
    EXPECT_EQ(ODCE & (1u << 3), 0u);
    ASSERT_EQ(RunLine("OPEN \"COM2:9600,16,OC\" AS CONSOLE"), "");
    EXPECT_EQ(SerialConsole, 2);
    EXPECT_EQ(ExtCurrentConfig[19], EXT_CONSOLE_RESERVED);
    EXPECT_NE(ODCE & (1u << 7), 0u);                   // open collector
    RunLine("10 REM");
    RunLine("RUN");   // the console port stays, the other closes
    EXPECT_EQ(com1, 0);
    EXPECT_EQ(com2, 1);
    EXPECT_EQ(ExtCurrentConfig[15], EXT_NOT_CONFIG);
    EXPECT_EQ(ExtCurrentConfig[19], EXT_CONSOLE_RESERVED);
    RunLine("CLOSE CONSOLE");
    EXPECT_EQ(SerialConsole, 0);
    EXPECT_EQ(com2, 0);
  });
}

TEST(SerialPort, TimerFiveRunsOnlyWhileAPortIsOpen) {
  OnBoard([] {
    StartFirmware();
    EXPECT_EQ(T5CON, 0u);
    ASSERT_EQ(Open("COM1:", 1), "");
    ASSERT_EQ(Open("COM2:", 2), "");
    EXPECT_EQ(T5CON, 0x8000u);
    EXPECT_EQ(PR5, 1387u);
    EXPECT_EQ((IPC5 >> IPC_PRIORITY_POS(VEC_T5)) & 7, 6u);
    EXPECT_TRUE(IEC0 & (1u << IRQ_T5));
    RunLine("CLOSE #1");
    EXPECT_EQ(T5CON, 0x8000u);
    RunLine("CLOSE #2");
    EXPECT_EQ(T5CON, 0u);
    EXPECT_FALSE(IEC0 & (1u << IRQ_T5));
    EXPECT_EQ(HeapUsed, 0);
  });
}

// Rings too big for the heap together: the first is given back, the pins
// stay free and the port closed, so a smaller open then works.
TEST(SerialPort, OutOfMemoryLeavesNothingTaken) {
  OnBoard([] {
    StartFirmware();
    EXPECT_EQ(Open("COM1:9600,21000,FC"), "Error: Out of memory");
    EXPECT_EQ(com1, 0);
    EXPECT_EQ(HeapUsed, 0);
    for (int pin : {15, 16, 17, 18}) EXPECT_EQ(ExtCurrentConfig[pin], EXT_NOT_CONFIG) << pin;
    EXPECT_EQ(T5CON, 0u);
    EXPECT_EQ(Open("COM1:9600,20000"), "");
    RunLine("CLOSE #1");
  });
}

// RTS goes low once size - 6 characters wait; the UART then holds back,
// and any read drives RTS high again.
TEST(SerialPort, FlowControlHoldsTheSenderBack) {
  OnBoard([] {
    StartFirmware();
    TestPeer peer;
    UartDevice uart(1, &peer);
    ASSERT_EQ(Open("COM1:19200,256,FC"), "");
    EXPECT_EQ(ExtCurrentConfig[17], EXT_COM_RESERVED);
    EXPECT_EQ(ExtCurrentConfig[18], EXT_COM_RESERVED);
    EXPECT_EQ(PinLevel(PORT_E, 4), 1);   // RTS: room
    EXPECT_EQ(PinLevel(PORT_E, 5), 1);   // CTS: the UART is ready
    peer.toBoard = std::string(300, 'x');
    AdvanceMs(200);
    EXPECT_EQ(PinLevel(PORT_E, 4), 0);
    EXPECT_EQ(SerialRxStatus(1), 250);
    EXPECT_EQ(peer.toBoard.size(), 50u);   // nothing lost: it waits at the PC end
    EXPECT_EQ(SerialGetchar(1), 'x');
    EXPECT_EQ(PinLevel(PORT_E, 4), 1);
    AdvanceMs(200);
    EXPECT_EQ(SerialRxStatus(1), 250);
    EXPECT_EQ(peer.toBoard.size(), 49u);
    EXPECT_EQ(Drain(1), std::string(250, 'x'));

    // CTS low: what is queued stays queued.
    peer.ready = false;
    AdvanceMs(2);
    EXPECT_EQ(PinLevel(PORT_E, 5), 0);
    SerialPutchar(1, 'a');
    AdvanceMs(20);
    EXPECT_EQ(peer.fromBoard, "");
    EXPECT_EQ(Num("LOF(#1)"), 255);
    peer.ready = true;
    AdvanceMs(5);
    EXPECT_EQ(peer.fromBoard, "a");
  });
}

TEST(SerialPort, WithoutFlowControlCtsDoesNotMatter) {
  OnBoard([] {
    StartFirmware();
    TestPeer peer;
    UartDevice uart(1, &peer);
    PinDriver cts{"a test's CTS", PORT_E, 5};
    PinDrive(cts, 0);
    ASSERT_EQ(Open("COM1:19200"), "");
    SerialPutchar(1, 'b');
    AdvanceMs(2);
    EXPECT_EQ(peer.fromBoard, "b");
    PinDetach(cts);
  });
}

// A full ring with CTS held low waits until Ctrl-C, then the prompt, the ring emptied.
TEST(SerialPort, FullRingWaitsUntilAbort) {
  OnBoard([] {
    StartFirmware();
    TestPeer peer;
    peer.ready = false;
    UartDevice uart(1, &peer);
    ASSERT_EQ(Open("COM1:9600,8,FC"), "");
    ClockSchedule([](void *) { OVAbort = 1; }, nullptr, BoardNow() + 500 * COUNTS_PER_MS);
    bool aborted = false;
    try {
      for (int i = 0; i < 8; i++) SerialPutchar(1, 'z');
    } catch (MarkJump &) {
      aborted = true;
    }
    OVAbort = 0;
    EXPECT_TRUE(aborted);
    EXPECT_GE(BoardNow(), 500 * COUNTS_PER_MS);
    EXPECT_EQ(SerialTxStatus(1), 0);
    EXPECT_EQ(peer.fromBoard, "");
  });
}

// A frame whose stop bit is low is dropped; the next good one is taken.
TEST(SerialPort, FramingErrorsAreDropped) {
  OnBoard([] {
    StartFirmware();
    PinDriver line{"a test's line", PORT_E, 2};
    PinDrive(line, 1);
    ASSERT_EQ(Open("COM1:19200"), "");
    const uint64_t bit = COUNTS_PER_SECOND / 19200;
    auto frame = [&](int byte, int stop) {
      int bits = byte << 1 | stop << 9;
      for (int i = 0; i < 10; i++) {
        PinDrive(line, bits >> i & 1);
        BoardAdvance(bit);
      }
      PinDrive(line, 1);
      BoardAdvance(12 * bit);   // a frame's time idle: the engine takes the low stop bit for a start
    };
    frame('A', 0);
    frame('B', 1);
    EXPECT_EQ(Drain(1), "B");
    PinDetach(line);
  });
}

// The console's port outlives NEW, but not its interrupt line, which would
// point into a program that is gone.
TEST(SerialPort, ConsoleKeepsItsPortNotItsInterruptLine) {
  OnBoard([] {
    StartFirmware();
    RunLine("100 IRETURN");
    ASSERT_EQ(RunLine("OPEN \"COM1:9600,16,100\" AS CONSOLE"), "");
    EXPECT_NE(com1_interrupt, nullptr);
    RunLine("NEW");
    EXPECT_EQ(com1, 1);
    EXPECT_EQ(com1_interrupt, nullptr);
    RunLine("CLOSE CONSOLE");
  });
}

// The engine's ticks are deferrable: an open port does not wake an idle
// board 57,637 times a second.
TEST(SerialPort, AnIdleSleepNeedNotWakeForTheBitEngine) {
  OnBoard([] {
    StartFirmware();
    ASSERT_EQ(Open("COM1:"), "");
    EXPECT_LT(ClockNextDue(), BoardNow() + 2 * kTick);
    EXPECT_EQ(ClockNextWake(), CLOCK_NEVER);
    RunLine("CLOSE #1");
  });
}
