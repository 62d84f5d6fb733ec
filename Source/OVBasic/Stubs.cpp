// A weak stand-in for every handler of both keyword tables: a keyword whose
// handler is not built yet says so instead of doing nothing. A real handler
// anywhere in the firmware replaces its stand-in at link time.
#include "OVBasic.h"
#include "Ondravel.h"
#include "SDCard/SDCard.h"

#define OV_ROW_STUB_1(fn) __attribute__((weak)) void fn(void) { error("Not implemented yet"); }
#define OV_ROW_STUB_0(fn)
#define OV_ROW_STUB(id, name, type, prec, fn, first) OV_ROW_STUB_##first(fn)
OV_TOKEN_TABLE(OV_ROW_STUB)
OV_COMMAND_TABLE(OV_ROW_STUB)

// Temporary: weak stand-ins for routines that other parts of the firmware
// provide, so every part links while the others are being built.
// Serial ports, until they are built: a clear refusal, never a silent no-op.
__attribute__((weak)) void SerialOpen(char *, int) { error("Serial ports are not available yet"); }
__attribute__((weak)) void SerialClose(int) {}
__attribute__((weak)) int SerialTxStatus(int) { return 0; }
__attribute__((weak)) int com1_buf_size, com2_buf_size;
// The I2C word the tick reaches, until I2C is built.
__attribute__((weak)) volatile unsigned int I2C_State;
