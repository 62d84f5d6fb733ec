// The PC ends are Links; a UART's peer and the console port only move bytes
// between a Link's queues and the board.
#include "SerialBridges.h"
#include <memory>
#include "Link.h"
#include "NullModem.h"
#include "Uart.h"

namespace {

class LinkPeer : public UartPeer {
 public:
  explicit LinkPeer(std::unique_ptr<Link> l) : link(std::move(l)) {}
  int Next() override { return link->Take(); }
  void Received(uint8_t b) override { link->Put(&b, 1); }
  bool Ready() override { return link->Ready(); }
  void LineSettings(const SerialPortSettings &now) override { link->LineSettings(now.baud, now.flowControl); }

 private:
  std::unique_ptr<Link> link;
};

// XMODEM needs nothing of it: a line is always raw.
class LinkConsole : public UsbHostPort {
 public:
  explicit LinkConsole(std::unique_ptr<Link> l) : link(std::move(l)) {}
  int ReadByte() override { return link->Take(); }
  void Write(const uint8_t *data, size_t n) override { link->Put(data, n); }
  bool HasInput() override { return link->HasInput(); }

 private:
  std::unique_ptr<Link> link;
};

// Indexed by port number, 1 or 2; slot 0 stays empty. Each UART holds a bare pointer to its peer,
// so a peer must outlive its UART.
std::unique_ptr<LinkPeer> peers[3];
std::unique_ptr<UartDevice> uarts[3];
std::unique_ptr<NullModem> nullModem;
std::unique_ptr<LinkConsole> console;

}  // namespace

bool SerialBridgesOpen(const HostOptions &opts, std::string &error) {
  const std::string *where[3] = {nullptr, &opts.com1, &opts.com2};
  // The cable takes both ports, so either option is enough, and no Link is opened for COM1 or
  // COM2.
  if (opts.com1 == "null-modem" || opts.com2 == "null-modem") {
    nullModem = std::make_unique<NullModem>();
  } else {
    for (int port = 1; port <= 2; port++) {
      if (!where[port]->empty()) {
        std::unique_ptr<Link> link = Link::Open(*where[port], port == 1 ? "COM1:" : "COM2:", error);
        // The comma operator closes first, then returns false: if COM2 fails, the UART and line
        // already set up for COM1 are released too.
        if (!link) return SerialBridgesClose(), false;
        peers[port] = std::make_unique<LinkPeer>(std::move(link));
      }
      // With an empty option the peer is null, and the UART is plugged in all the same.
      uarts[port] = std::make_unique<UartDevice>(port, peers[port].get());
    }
  }
  if (!opts.console.empty()) {
    std::unique_ptr<Link> link = Link::Open(opts.console, "The console", error);
    if (!link) return SerialBridgesClose(), false;
    console = std::make_unique<LinkConsole>(std::move(link));
  }
  return true;
}

// The caller borrows this pointer; SerialBridgesClose destroys the object behind it.
UsbHostPort *SerialConsolePort(void) { return console.get(); }

// Also undoes a half-finished open, since resetting an empty pointer does nothing.
void SerialBridgesClose(void) {
  console.reset();
  nullModem.reset();
  for (int port = 1; port <= 2; port++) {
    // The UART goes before the peer it points to.
    uarts[port].reset();
    peers[port].reset();
  }
}
