// System control: the oscillator's bus divider behind the SYSKEY lock and
// the software reset through RSWRST. Writes to OSCCON and RSWRST count only
// while the system is unlocked: SYSKEY = 0xAA996655 then 0x556699AA
// unlocks, any other write locks again. (RCON, the reset cause, is the
// board's: it sets it at each power-up and reset.)
#include "BoardInternal.h"
#include "Hal.h"
#include "RegisterBus.h"

namespace {

void SystemReset();
const Peripheral kSystem{"system control", SystemReset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kSystem);

int keyStep;     // 0 locked, 1 first key seen, 2 unlocked

void SyskeyWritten(uint32_t addr, uint32_t value, uint32_t) {
  if (value == SYSKEY_UNLOCK1) keyStep = 1;
  else if (value == SYSKEY_UNLOCK2 && keyStep == 1) keyStep = 2;
  else keyStep = 0;
  SfrStore(addr, 0);
}

void OscconWritten(uint32_t addr, uint32_t value, uint32_t old) {
  if (keyStep != 2) value = old;
  SfrStore(addr, value);
}

void RswrstWritten(uint32_t addr, uint32_t value, uint32_t old) {
  SfrStore(addr, keyStep == 2 ? (value & RSWRST_SWRST) : old);
}

uint32_t RswrstRead(uint32_t, uint32_t stored) {
  if (stored & RSWRST_SWRST) {
    SfrSetBits(RCON.addr, RCON_SWR);
    throw BoardResetSignal{};
  }
  return stored;
}

void SystemReset() {
  keyStep = 0;
  SfrAttach(kSystem, SYSKEY.addr, nullptr, SyskeyWritten);
  SfrAttach(kSystem, OSCCON.addr, nullptr, OscconWritten);
  SfrAttach(kSystem, RSWRST.addr, RswrstRead, RswrstWritten);
}

}  // namespace

uint64_t PeripheralClockCounts(void) {
  return 1ull << ((SfrStored(OSCCON.addr) & OSCCON_PBDIV_MASK) >> OSCCON_PBDIV_POS);
}

void SoftReset(void) {
  SYSKEY = 0;
  SYSKEY = SYSKEY_UNLOCK1;
  SYSKEY = SYSKEY_UNLOCK2;
  RSWRSTSET = RSWRST_SWRST;
  (void)(uint32_t)RSWRST;
  throw BoardResetSignal{};   // the read above has already reset the board
}
