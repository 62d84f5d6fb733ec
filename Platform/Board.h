// The simulated board as the PC program sees it: power it with options and
// a firmware, attach the PC end of the USB cable, switch it off, move the
// manual clock, look at the monitor cable. The firmware's side of the board
// is Hal/Hal.h; nothing here is for the firmware.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class ClockMode { RealTime, Fast, Manual };

// The PC end of the USB cable: bytes typed by the user, bytes shown to the user.
struct UsbHostPort {
  virtual ~UsbHostPort() = default;
  virtual int  ReadByte() = 0;                                // next byte for the device, -1 when none now
  virtual void Write(const uint8_t *data, size_t n) = 0;      // what the device sent
  virtual void DeviceWaitsForKey() {}                         // hand over the next piped line, or request switch-off
  virtual void DeviceWaitsForAnyKey() { DeviceWaitsForKey(); }   // a page pause: any key will do
  virtual bool HasInput() { return false; }                   // input is pending (stops an idle sleep)
  virtual void FileTransfer(bool running) { (void)running; }   // XMODEM owns the console: pass bytes raw
};

struct BoardOptions {
  ClockMode clock = ClockMode::RealTime;
  bool composite = false;           // RC14 tied low
  std::string card_dir = "card";
  bool card_present = true;
  bool card_write_protected = false;
  std::string program;              // a program file to run at power-up, as AUTORUN.BAS would be
  double time_limit = 0;            // seconds of machine time before it switches off; 0: none
  UsbHostPort *usb = nullptr;
};

// How a session ended: switched off, switched off after an error report was
// the firmware's last word, or switched off by the time limit.
enum class BoardEnd { SwitchedOff, EndedInError, TimeLimit };

// Power the board on and run `firmware` (the reset vector) on the calling
// thread until the machine is switched off; a software reset runs it again.
BoardEnd BoardRun(const BoardOptions &opts, void (*firmware)(void));
void BoardSwitchOff(void);          // any thread: the firmware stops at its next poll point
bool BoardSwitchingOff(void);       // firmware thread (a host port's calls): a switch-off is on its way
void BoardWake(void);               // any thread: new input; the firmware gets its turn, an idle sleep ends
uint64_t BoardNow(void);            // virtual time in 12.5 ns counts
// Any thread: a program on the real clock is at the other end of a line
// (true as it connects, false as it goes). While any is, the clock follows
// the wall clock even in fast mode: idle time is waited, never skipped.
void BoardRealTimePeer(bool connected);
void BoardAdvance(uint64_t counts); // manual clock: run time forward by exactly this much
const BoardOptions &BoardCurrentOptions(void);   // what the board was powered with
// Run at every switch-off, after the firmware has stopped (close host files ...).
void BoardAtSwitchOff(void (*fn)(void));
// Run at every power-up and reset, after the chip is reset and before the
// firmware starts: devices on the board schedule their first events here.
void BoardAtPowerUp(void (*fn)(void));
// ---- typing and the reset button (host) ---------------------------------------------
// Run on the firmware thread when it waits for a key with nothing to read,
// as the USB port's DeviceWaitsForKey: a device typing a paste gives its next piece.
void BoardAtKeyWait(void (*fn)(void));
void BoardPressReset(void);         // any thread: the reset pin (MCLR) is pressed and let go

// The monitor cable: where the firmware's frame buffer is and how much of
// it is shown; the window and screenshots read it from here.
bool BoardScreen(const uint32_t **frame, int *hres, int *vres);
