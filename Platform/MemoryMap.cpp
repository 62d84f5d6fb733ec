// The processor's data bus as PEEK and POKE reach it: data RAM at KSEG0 and
// KSEG1, the special function register page, and a bus error anywhere else.
#include "BoardInternal.h"
#include "Clock.h"
#include "Hal.h"
#include "RegisterBus.h"

alignas(8) uint8_t DataRAM[RAM_SIZE];

namespace {

constexpr uint32_t kKseg0Ram = 0x80000000u, kKseg1Ram = 0xA0000000u;
// Where PEEK's load and POKE's store sit in the firmware image: the EPC
// the exception report shows.
constexpr uint32_t kPeekLoadPC = 0x9D00A19Cu, kPokeStorePC = 0x9D00A1B8u;
// The chip spends far longer interpreting a statement than the model does.
constexpr uint64_t kStatementTime = 100 * COUNTS_PER_US;

uint8_t *RamByte(uint32_t addr) {
  if ((addr >= kKseg0Ram && addr < kKseg0Ram + RAM_SIZE) || (addr >= kKseg1Ram && addr < kKseg1Ram + RAM_SIZE))
    return &DataRAM[addr & (RAM_SIZE - 1)];
  return nullptr;
}

}  // namespace

bool BusRead8(uint32_t addr, uint8_t *value) {
  if (uint8_t *p = RamByte(addr)) {
    *value = *p;
    return true;
  }
  return SfrRead8(addr, value);
}

bool BusWrite8(uint32_t addr, uint8_t value) {
  if (uint8_t *p = RamByte(addr)) {
    *p = value;
    return true;
  }
  return SfrWrite8(addr, value);
}

void RaiseBusError(uint32_t addr, bool store) {
  (void)addr;
  // Let the USB ticks of the statement's time run, so what was echoed
  // before the fault has gone out (the reset loses the transmit buffers).
  BoardAdvance(kStatementTime);
  uint32_t cause = CP0Read(CP0_CAUSE) & ~CAUSE_EXCCODE_MASK;
  CP0Write(CP0_CAUSE, cause | (EXCCODE_DBE << CAUSE_EXCCODE_POS));
  CP0Write(CP0_EPC, store ? kPokeStorePC : kPeekLoadPC);
  _general_exception_handler();
  throw BoardResetSignal{};   // the handler resets the board; it never comes back
}
