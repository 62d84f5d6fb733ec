// A UART plugged into a serial port's pins, as a cable to a PC's serial
// port would be: it clocks real 8N1 frames onto the port's receive pin at
// the rate the program opened the port with, and samples the port's
// transmit pin mid-bit to rebuild the bytes it sends. On COM1: opened with
// flow control it stops sending while RTS (pin 17) is low and drives CTS
// (pin 18) from its own readiness. While the port is closed it lets go of
// every pin, so they are free for SETPIN. All of it runs on the firmware
// thread, on the board's clock; the PC side (UartPeer) is called there too.
#pragma once
#include <cstdint>
#include <memory>
#include "Ports.h"
#include "SerialLines.h"

// Where the device's bytes come from and go to.
struct UartPeer {
  virtual ~UartPeer() = default;
  virtual int Next() = 0;                  // the next byte to send to the board, -1 for none now
  virtual void Received(uint8_t b) = 0;    // a whole byte the board sent (framing errors are dropped)
  virtual bool Ready() { return true; }    // room for more of the board's bytes: CTS high
  virtual void LineSettings(const SerialPortSettings &now) { (void)now; }   // opened or closed
};

class UartDevice {
 public:
  // On port 1 or 2. With no peer the receive line idles high and what the
  // board sends goes nowhere. Plugged in at once, unplugged when destroyed.
  UartDevice(int port, UartPeer *peer);
  ~UartDevice();
  UartDevice(const UartDevice &) = delete;
  UartDevice &operator=(const UartDevice &) = delete;

  int framingErrors = 0;   // frames from the board with a bad stop bit, dropped

 private:
  static void PowerUpAll();
  static void Settings(void *ctx, int port, const SerialPortSettings &now);
  static void PinChanged(void *ctx, int port, int bit, int level);
  static void Poll(void *ctx);
  static void SendBit(void *ctx);
  static void Sample(void *ctx);
  void Close();
  void TrySend();
  void UpdateCts();

  int port;
  UartPeer *peer;
  int txBit, rtsBit, ctsBit;   // port E bits (the receive line is rxLine); rts and cts -1 on COM2:
  PinDriver rxLine;
  std::unique_ptr<PinDriver> ctsLine;   // COM1: only
  SerialPortSettings line;
  uint64_t bitTime = 0;               // board counts per bit at the port's rate
  // towards the board
  bool sending = false;
  int frame = 0, sendIndex = 0;
  uint64_t sendStart = 0;
  // from the board
  bool receiving = false;
  int received = 0, sampleIndex = 0;
  uint64_t receiveStart = 0;
  UartDevice *nextDevice = nullptr;
};
