// Frames on the wire: a start bit (0), eight data bits least significant
// first, a stop bit (1), each bit one baud period of the board's clock. A
// frame towards the board is one event per bit; one from the board is
// found by its falling edge and read by samples in the middle of each bit.
#include "Uart.h"
#include "Board.h"
#include "Clock.h"

namespace {

// The port pins on port E: receive, transmit, RTS, CTS.
struct PortPins {
  int rx, tx, rts, cts;
  const char *rxName;
};
const PortPins kPins[3] = {
    {},
    {2, 3, 4, 5, "COM1:'s cable (receive line)"},
    {6, 7, -1, -1, "COM2:'s cable (receive line)"},
};

constexpr uint64_t kPoll = COUNTS_PER_MS;   // how soon a waiting byte or a full peer is noticed

UartDevice *devices;   // every device plugged in

}  // namespace

UartDevice::UartDevice(int p, UartPeer *pc)
    : port(p),
      peer(pc),
      txBit(kPins[p].tx),
      rtsBit(kPins[p].rts),
      ctsBit(kPins[p].cts),
      rxLine(kPins[p].rxName, PORT_E, kPins[p].rx) {
  if (ctsBit >= 0) ctsLine = std::make_unique<PinDriver>("COM1:'s cable (CTS)", PORT_E, ctsBit);
  nextDevice = devices;
  devices = this;
  BoardAtPowerUp(PowerUpAll);   // once, however many devices
  SerialPortWatch(Settings, this);
  PinWatch(PinChanged, this);
}

UartDevice::~UartDevice() {
  Close();
  SerialPortUnwatch(Settings, this);
  PinUnwatch(PinChanged, this);
  for (UartDevice **d = &devices; *d; d = &(*d)->nextDevice)
    if (*d == this) {
      *d = nextDevice;
      break;
    }
}

// A reset closes every port: the devices let go of the pins and forget
// any frame half sent or half read.
void UartDevice::PowerUpAll() {
  for (UartDevice *d = devices; d; d = d->nextDevice) d->Close();
}

void UartDevice::Close() {
  ClockCancel(Poll, this);
  ClockCancel(SendBit, this);
  ClockCancel(Sample, this);
  sending = receiving = false;
  PinDetach(rxLine);
  if (ctsLine) PinDetach(*ctsLine);
  bool wasOpen = line.baud != 0;
  line = SerialPortSettings{};
  if (wasOpen && peer) peer->LineSettings(line);
}

void UartDevice::Settings(void *ctx, int port, const SerialPortSettings &now) {
  UartDevice &d = *(UartDevice *)ctx;
  if (port != d.port) return;
  d.Close();
  if (now.baud == 0) return;
  d.line = now;
  d.bitTime = (COUNTS_PER_SECOND + (uint64_t)now.baud / 2) / (uint64_t)now.baud;
  PinDrive(d.rxLine, 1);   // idle
  d.UpdateCts();
  if (d.peer) d.peer->LineSettings(now);
  d.TrySend();
  ClockSchedule(Poll, &d, BoardNow() + kPoll);
}

void UartDevice::UpdateCts() {
  if (!ctsLine) return;
  int want = line.baud && line.flowControl ? (!peer || peer->Ready()) : PIN_FLOAT;
  if (ctsLine->attached && ctsLine->state == want) return;   // the poll asks every millisecond
  PinDrive(*ctsLine, want);
}

void UartDevice::Poll(void *ctx) {
  UartDevice &d = *(UartDevice *)ctx;
  d.UpdateCts();
  d.TrySend();
  ClockSchedule(Poll, &d, BoardNow() + kPoll);
}

// The next byte goes out at once, unless RTS says the board has no room.
void UartDevice::TrySend() {
  if (sending || !line.baud || !peer) return;
  if (line.flowControl && rtsBit >= 0 && !PinLevel(PORT_E, rtsBit)) return;
  int b = peer->Next();
  if (b < 0) return;
  frame = (b & 0xFF) << 1 | 1 << 9;
  sendIndex = 0;
  sendStart = BoardNow();
  sending = true;
  SendBit(this);
}

void UartDevice::SendBit(void *ctx) {
  UartDevice &d = *(UartDevice *)ctx;
  if (d.sendIndex == 10) {   // the stop bit has lasted its bit
    d.sending = false;
    d.TrySend();
    return;
  }
  PinDrive(d.rxLine, d.frame >> d.sendIndex & 1);
  d.sendIndex++;
  ClockSchedule(SendBit, &d, d.sendStart + d.sendIndex * d.bitTime);
}

void UartDevice::PinChanged(void *ctx, int port, int bit, int level) {
  UartDevice &d = *(UartDevice *)ctx;
  if (port != PORT_E || !d.line.baud) return;
  if (bit == d.txBit && level == 0 && !d.receiving) {
    d.receiving = true;
    d.received = 0;
    d.sampleIndex = 0;
    d.receiveStart = BoardNow();
    ClockSchedule(Sample, &d, d.receiveStart + d.bitTime / 2);
  } else if (bit == d.rtsBit && level == 1 && d.line.flowControl) {
    d.TrySend();
  }
}

// Sample 0 checks the start bit, 1 to 8 are the data, 9 the stop bit.
void UartDevice::Sample(void *ctx) {
  UartDevice &d = *(UartDevice *)ctx;
  int level = PinLevel(PORT_E, d.txBit);
  int i = d.sampleIndex++;
  if (i == 0 && level) {   // a glitch, not a start bit
    d.receiving = false;
    return;
  }
  if (i >= 1 && i <= 8) d.received |= level << (i - 1);
  if (i == 9) {
    d.receiving = false;
    if (!level)
      d.framingErrors++;
    else if (d.peer)
      d.peer->Received((uint8_t)d.received);
    return;
  }
  ClockSchedule(Sample, &d, d.receiveStart + d.bitTime / 2 + d.sampleIndex * d.bitTime);
}
