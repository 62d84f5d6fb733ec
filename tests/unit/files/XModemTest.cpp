// XMODEM against scripted terminal programs at the USB end of the cable,
// the whole firmware running on the manual clock, so its seconds of waiting
// take none.
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "Card.h"
#include "Ondravel.h"
#include "platform/OnBoard.h"

namespace {

constexpr char SOH = 1, EOT = 4, ACK = 6, NAK = 21, CAN = 24;

// A typist that, while a transfer runs, also answers through `react` (each
// byte the machine sends) and `idle` (asked for a byte when it has none to
// send).
struct Terminal : ScriptPort {
  std::function<void(Terminal &, char)> react;
  std::function<int(Terminal &)> idle;
  // The machine has echoed this whole line: it runs now.
  bool Echoed(const std::string &line) const { return fromDevice.find(line + "\r\n") != std::string::npos; }
  int ReadByte() override {
    if (toDevice.empty() && idle) return idle(*this);
    return TestUsbPort::ReadByte();
  }
  void Write(const uint8_t *d, size_t n) override {
    TestUsbPort::Write(d, n);
    if (react)
      for (size_t i = 0; i < n; i++) react(*this, (char)d[i]);
  }
};

std::string Packet(int number, const std::string &data, int checksumError = 0) {
  std::string p = {SOH, (char)number, (char)(255 - number)};
  std::string d = data;
  d.resize(128, '\x1a');
  unsigned char sum = 0;
  for (char c : d) sum = (unsigned char)(sum + (unsigned char)c);
  return p + d + (char)(sum + checksumError);
}

class XModem : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char t[] = "/tmp/ovxm-XXXXXX";
    dir = mkdtemp(t);
    FSAttachCard(dir.c_str(), true, false);
  }
  void TearDown() override {
    FSAttachCard(nullptr, true, false);
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  // Boots the machine and types the lines; what the machine sent after the
  // banner's prompt.
  std::string Session(Terminal &t) {
    BoardOptions o;
    o.clock = ClockMode::Manual;
    o.usb = &t;
    BoardRun(o, firmware_main);
    FSShutdown();
    return t.fromDevice;
  }
  std::string Card(const std::string &name) {
    std::ifstream f(dir + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

}  // namespace

// Each NAK or ACK the machine sends is answered with the next reply: a
// repeat is acknowledged but not written twice, a bad checksum is refused
// until the packet comes again, and byte 3 inside a packet is data.
TEST_F(XModem, ReceivesPacketsRepeatsAndRetries) {
  std::string one(128, '\x03'), two = "second";
  std::vector<std::string> replies = {Packet(1, one), Packet(1, one), Packet(2, two, 1), Packet(2, two),
                                      std::string(1, EOT)};
  size_t next = 0;
  Terminal t;
  t.lines = {"XMODEM R \"IN.BIN\"", "PRINT \"after\""};
  t.react = [&](Terminal &term, char c) {
    if ((c == NAK || c == ACK) && next < replies.size()) term.toDevice += replies[next++];
  };
  std::string out = Session(t);
  EXPECT_EQ(next, replies.size());
  std::string two128 = two;
  two128.resize(128, '\x1a');
  EXPECT_EQ(Card("IN.BIN"), one + two128);
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  EXPECT_NE(out.find("after"), std::string::npos);
}

TEST_F(XModem, CancelledByTheSender) {
  Terminal t;
  t.lines = {"XMODEM R \"IN.BIN\""};
  bool sent = false;
  t.react = [&](Terminal &term, char c) {
    if (c == NAK && !sent) term.toDevice += std::string(1, CAN), sent = true;
  };
  std::string out = Session(t);
  EXPECT_NE(out.find(std::string(1, ACK) + "Error: Cancelled by remote\r\n"), std::string::npos) << out;
}

// A receiver that only asks for CRC mode is never answered: after sixteen
// tries the sender gives up, cancels and says so, having sent no packet.
TEST_F(XModem, SenderGetsNoAnswerFromACrcReceiver) {
  std::ofstream(dir + "/OUT.BIN") << "some data";
  const std::string cmd = "XMODEM S \"OUT.BIN\"";
  Terminal t;
  t.lines = {cmd};
  uint64_t nextC = 0;
  int asked = 0;
  t.idle = [&](Terminal &term) {
    if (!term.Echoed(cmd) || BoardNow() < nextC) return -1;
    nextC = BoardNow() + 3 * COUNTS_PER_SECOND;
    asked++;
    return (int)'C';
  };
  std::string after = Session(t);
  after = after.substr(after.find(cmd + "\r\n"));
  EXPECT_EQ(after.find(SOH), std::string::npos);
  EXPECT_NE(after.find(std::string(3, CAN) + "Error: Remote did not respond\r\n"), std::string::npos) << after;
  EXPECT_GE(asked, 8);
}

// An empty file is no packet, only EOT.
TEST_F(XModem, SendsAnEmptyFileAsEndOfTransmission) {
  std::ofstream(dir + "/EMPTY.BIN");
  const std::string cmd = "XMODEM S \"EMPTY.BIN\"";
  Terminal t;
  t.lines = {cmd};
  bool started = false;
  t.idle = [&](Terminal &term) {
    if (!term.Echoed(cmd) || started) return -1;
    started = true;
    return (int)NAK;
  };
  t.react = [](Terminal &term, char c) {
    if (c == EOT) term.toDevice += ACK;
  };
  std::string after = Session(t);
  after = after.substr(after.find(cmd + "\r\n") + cmd.size() + 2);
  EXPECT_EQ(after.substr(0, 1), std::string(1, EOT));
  EXPECT_EQ(after.find(SOH), std::string::npos);
  EXPECT_EQ(after.find("Error"), std::string::npos) << after;
}
