// The cable follows the transmit pins as they change and the ports as they
// open and close; a reset closes both, which lets every pin go.
#include "NullModem.h"
#include "Board.h"

namespace {

constexpr int kTx1 = 3, kTx2 = 7;

NullModem *plugged;

// Only a change is driven: the cable is told of every edge of both lines.
void Drive(PinDriver &d, int level) {
  if (d.attached && d.state == level) return;
  PinDrive(d, level);
}

}  // namespace

NullModem::NullModem() {
  plugged = this;
  SerialPortWatch(Settings, this);
  PinWatch(PinChanged, this);
  BoardAtPowerUp([] {
    if (plugged) plugged->Update();
  });
}

NullModem::~NullModem() {
  SerialPortUnwatch(Settings, this);
  PinUnwatch(PinChanged, this);
  PinDetach(rx1);
  PinDetach(rx2);
  PinDetach(cts1);
  plugged = nullptr;
}

void NullModem::Settings(void *ctx, int, const SerialPortSettings &) { ((NullModem *)ctx)->Update(); }

void NullModem::PinChanged(void *ctx, int port, int bit, int) {
  if (port == PORT_E && (bit == kTx1 || bit == kTx2)) ((NullModem *)ctx)->Update();
}

void NullModem::Update() {
  SerialPortSettings com1 = SerialPortNow(1), com2 = SerialPortNow(2);
  auto drive = [](PinDriver &rx, bool open, bool otherOpen, int otherTx) {
    Drive(rx, !open ? PIN_FLOAT : otherOpen ? PinLevel(PORT_E, otherTx) : 1);
  };
  drive(rx1, com1.baud != 0, com2.baud != 0, kTx2);
  drive(rx2, com2.baud != 0, com1.baud != 0, kTx1);
  Drive(cts1, com1.baud != 0 && com1.flowControl ? 1 : PIN_FLOAT);
}
