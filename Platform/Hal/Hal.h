// What the firmware may ask of the board beyond its registers: its turns
// (after a statement, inside a wait), the memory bus PEEK and POKE use, the
// processor's own registers and the few peripheral-library calls. Below,
// what the firmware supplies in return: its exception handler and one
// handler per interrupt vector. This header, Chip.h and the
// two vendor stacks (UsbCdc.h, FS.h) are all the firmware is built against.
#pragma once
#include <cstdint>
#include "Chip.h"

// ---- the firmware's turns ---------------------------------------------------------
// Set (from a host timer or another thread) whenever something may be due;
// the statement loop tests it and calls BoardService() only then.
extern volatile bool BoardDue;
// Counted up each time the board's time runs, and at each event on the way:
// every interrupt handler runs only then, so while it stands still no
// handler has armed anything.
extern unsigned BoardTimeRuns;
void BoardService(void);        // run every event that is due, in time order and by priority
void BoardIdle(void);           // a wait loop's turn: service, then sleep until the next event or input
void BoardKeyWait(void);        // the firmware waits for a key and found nothing to read (a word
                                // to the host, which may type; then give the board its turn)
void BoardAnyKeyWait(void);     // the same where any key will do (a page pause): a host typing
                                // a script may press one itself
// What takes the processor time the model does not spend: the firmware
// says how long (a pin call, a delay loop), and the board's time moves on
// by exactly that much, every event due meanwhile run in order.
void BoardSpend(uint32_t counts);
// A busy wait's turn (the processor does nothing but wait for a flag that a
// peripheral sets): the board's time goes straight to the next event, so
// the wait ends at its exact time in every clock mode. Foreground only.
void BoardSpin(void);
// The firmware's word on the line typed at the prompt: false as a command
// starts to run, true when an error is reported ("Error ..."). The last word
// before switch-off is how the session ended (the PC program's exit status).
void BoardCommandFailed(bool failed);
// XMODEM owns the console from true to false: the host end of the console
// passes its bytes raw meanwhile (byte 3 and the host's own keys are data).
void BoardFileTransfer(bool running);

// ---- data RAM and the bus (the map PEEK and POKE see) ---------------------------
#define RAM_SIZE (128u * 1024u)
extern uint8_t DataRAM[RAM_SIZE];   // physical 0x00000000; KSEG0 0x80000000, KSEG1 0xA0000000
bool BusRead8(uint32_t addr, uint8_t *value);    // false: no memory there (bus error)
bool BusWrite8(uint32_t addr, uint8_t value);
// A bus error on PEEK's load or POKE's store: the processor takes the
// general exception (Cause, EPC set), the firmware's handler runs; never returns.
[[noreturn]] void RaiseBusError(uint32_t addr, bool store);

// ---- the processor and the peripheral library -----------------------------------
void EnableInterrupts(void);                 // Status.IE: multi-vector mode must be set first
uint32_t CP0Read(int reg);                   // coprocessor 0: Count, Status, Cause, EPC, Config
void CP0Write(int reg, uint32_t value);
// Unlock, arm RSWRST, read it back: the board starts the firmware again
// with RCON.SWR set.
[[noreturn]] void SoftReset(void);

// ---- the monitor cable ------------------------------------------------------------
// The video set-up tells where the frame buffer is and how much of it is shown.
void VideoSignalAttach(const uint32_t *frame, int hres, int vres);

// ---- the serial connectors ------------------------------------------------------------
// A port's settings as the program opened it (baud 0: closed), for what is
// plugged into its pins to run at the same rate, as the person at the other
// end of a cable sets a terminal to match.
void BoardSerialPort(int port, int baud, bool flowControl);

// ---- supplied by the firmware -------------------------------------------------------
void _general_exception_handler(void);   // the trap of every processor exception

// X(handler, vector, its requests...): one row per vector the board serves.
// A handler that is not built yet links as a null address; the board masks
// it when enabled. Declared here, so a handler defined under another name
// has no declaration and fails the build.
#define OV_VECTOR_LIST(X)                                    \
  X(T1Interrupt, VEC_T1, IRQ_T1)                             \
  X(INT1Interrupt, VEC_INT1, IRQ_INT1)                       \
  X(T2Interrupt, VEC_T2, IRQ_T2)                             \
  X(OC2Interrupt, VEC_OC2, IRQ_OC2)                          \
  X(INT2Interrupt, VEC_INT2, IRQ_INT2)                       \
  X(T3Interrupt, VEC_T3, IRQ_T3)                             \
  X(INT3Interrupt, VEC_INT3, IRQ_INT3)                       \
  X(T4Interrupt, VEC_T4, IRQ_T4)                             \
  X(INT4Interrupt, VEC_INT4, IRQ_INT4)                       \
  X(T5Interrupt, VEC_T5, IRQ_T5)                             \
  X(I2C1Interrupt, VEC_I2C1, IRQ_I2C1B, IRQ_I2C1S, IRQ_I2C1M) \
  X(CNInterrupt, VEC_CN, IRQ_CN)                             \
  X(ADC1Interrupt, VEC_AD1, IRQ_AD1)

#define OV_DECLARE_HANDLER(handler, ...) void handler(void);
OV_VECTOR_LIST(OV_DECLARE_HANDLER)
#undef OV_DECLARE_HANDLER
