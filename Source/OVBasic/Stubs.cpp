// A weak stand-in for every handler of both keyword tables: a keyword whose
// handler is not built yet says so instead of doing nothing. A real handler
// anywhere in the firmware replaces its stand-in at link time.
// Module: OVBasic.
#include "OVBasic.h"

#define OV_ROW_STUB_1(fn) __attribute__((weak)) void fn(void) { error("Not implemented yet"); }
#define OV_ROW_STUB_0(fn)
#define OV_ROW_STUB(id, name, type, prec, fn, first) OV_ROW_STUB_##first(fn)
OV_TOKEN_TABLE(OV_ROW_STUB)
OV_COMMAND_TABLE(OV_ROW_STUB)
