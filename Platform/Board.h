// The simulated board: one firmware thread, a virtual clock in peripheral
// counts of 12.5 ns, and the peripheral events due on it. The firmware gives
// the board its turn after every statement (one flag test) and inside every
// wait loop; the host attaches its devices through the interfaces below and
// never calls into the firmware.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// ---- what the firmware calls ---------------------------------------------------
// Set (from a host timer or another thread) whenever something may be due;
// the statement loop tests it and calls BoardService() only then.
extern volatile bool BoardDue;
void BoardService(void);        // run every event that is due, in time order and by priority
void BoardIdle(void);           // a wait loop's turn: service, then sleep until the next event or input
void BoardKeyWait(void);        // the firmware waits for a key and found nothing to read (a word
                                // to the host, which may type; then give the board its turn)
void BoardAnyKeyWait(void);     // the same where any key will do (a page pause): a host typing
                                // a script may press one itself

// ---- data RAM (the map PEEK and POKE see) ----------------------------------------
#define RAM_SIZE (128u * 1024u)
extern uint8_t DataRAM[RAM_SIZE];   // physical 0x00000000; KSEG0 0x80000000, KSEG1 0xA0000000
bool BusRead8(uint32_t addr, uint8_t *value);    // false: no memory there (bus error)
bool BusWrite8(uint32_t addr, uint8_t value);
// A bus error on the foreground's access: the processor takes the general
// exception (Cause, EPC set), the firmware's handler runs; never returns.
[[noreturn]] void RaiseBusError(uint32_t addr, bool store);

// ---- what the host provides and calls ------------------------------------------------
enum class ClockMode { RealTime, Fast, Manual };

// The PC end of the USB cable: bytes typed by the user, bytes shown to the user.
struct UsbHostPort {
  virtual ~UsbHostPort() = default;
  virtual int  ReadByte() = 0;                                // next byte for the device, -1 when none now
  virtual void Write(const uint8_t *data, size_t n) = 0;      // what the device sent
  virtual void DeviceWaitsForKey() {}                         // hand over the next piped line, or request switch-off
  virtual void DeviceWaitsForAnyKey() { DeviceWaitsForKey(); }   // a page pause: any key will do
  virtual bool HasInput() { return false; }                   // input is pending (stops an idle sleep)
};

struct BoardOptions {
  ClockMode clock = ClockMode::RealTime;
  bool composite = false;           // RC14 tied low
  std::string card_dir = "card";
  bool card_present = true;
  bool card_write_protected = false;
  std::string program;              // a program file to run at power-up, as AUTORUN.BAS would be
  UsbHostPort *usb = nullptr;
};

// Power the board on and run `firmware` (the reset vector) on the calling
// thread until the machine is switched off; a software reset runs it again.
void BoardRun(const BoardOptions &opts, void (*firmware)(void));
void BoardSwitchOff(void);          // any thread: the firmware stops at its next poll point
bool BoardSwitchingOff(void);       // firmware thread (a host port's calls): a switch-off is on its way
void BoardWake(void);               // any thread: new input; ends an idle sleep
uint64_t BoardNow(void);            // virtual time in 12.5 ns counts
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

// ---- the monitor cable ------------------------------------------------------------------
// The firmware's video set-up tells where the frame buffer is and how much of
// it is shown; the host's window and screenshots read it from here.
void VideoSignalAttach(const uint32_t *frame, int hres, int vres);
bool BoardScreen(const uint32_t **frame, int *hres, int *vres);
