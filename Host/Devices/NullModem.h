// A null-modem cable between COM1: and COM2: on the same board: each
// port's transmit pin drives the other's receive pin, edge for edge, so two
// ports at different rates garble each other as real ones would. COM1:'s
// CTS is held high (COM2: has no RTS to wire to it). A receive line is
// driven only while its port is open, and idles high while the other port
// is closed; the pins are free for SETPIN otherwise.
#pragma once
#include "Ports.h"
#include "SerialLines.h"

class NullModem {
 public:
  NullModem();   // plugged in at once, unplugged when destroyed
  ~NullModem();
  NullModem(const NullModem &) = delete;
  NullModem &operator=(const NullModem &) = delete;

 private:
  static void Settings(void *ctx, int port, const SerialPortSettings &now);
  static void PinChanged(void *ctx, int port, int bit, int level);
  void Update();

  PinDriver rx1{"the null-modem cable (to COM1: receive)", PORT_E, 2};
  PinDriver rx2{"the null-modem cable (to COM2: receive)", PORT_E, 6};
  PinDriver cts1{"the null-modem cable (to COM1: CTS)", PORT_E, 5};
};
