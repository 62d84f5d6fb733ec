// System control: the oscillator's bus divider behind the SYSKEY lock, the
// reset-cause flags in RCON, and the software reset through RSWRST.
#pragma once
#include <cstdint>

// The peripheral library's software reset: unlock, arm RSWRST, read it back.
// Never returns (the board starts the firmware again with RCON.SWR set).
[[noreturn]] void SoftReset(void);
