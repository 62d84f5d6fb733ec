// The register table, the data RAM and the byte bus that PEEK and POKE use.
#include "RegisterBus.h"
#include <cstdio>
#include <cstdlib>
#include "Board.h"

alignas(8) uint8_t DataRAM[RAM_SIZE];

namespace {

struct Register {
  uint32_t addr;
  uint32_t reset;
  uint32_t value;
  SfrReadHook read;
  SfrWriteHook write;
};

constexpr uint32_t kSlots = (SFR_END - SFR_BASE) >> 4;
#define OV_SFR_COUNT_ROW(name, addr, reset) +1
constexpr int kRegisters = 0 OV_SFR_LIST(OV_SFR_COUNT_ROW);
#undef OV_SFR_COUNT_ROW

// Built before main; the models attach their hooks when the board powers up.
struct Table {
  Register regs[kRegisters];
  uint16_t slot[kSlots];   // (addr - SFR_BASE) >> 4 -> index + 1, 0 for none
  int n = 0;
  Table() : regs{}, slot{} {
#define OV_SFR_ROW(name, addr, reset) Add(addr, reset);
    OV_SFR_LIST(OV_SFR_ROW)
#undef OV_SFR_ROW
  }
  void Add(uint32_t addr, uint32_t reset) {
    regs[n++] = {addr, reset, reset, nullptr, nullptr};
    slot[(addr - SFR_BASE) >> 4] = (uint16_t)n;
  }
};

Table table;

// The register whose 16-byte group holds addr, or null.
Register *Find(uint32_t addr) {
  if (addr < SFR_BASE || addr >= SFR_END) return nullptr;
  uint16_t i = table.slot[(addr - SFR_BASE) >> 4];
  return i ? &table.regs[i - 1] : nullptr;
}

Register &Must(uint32_t addr) {
  Register *r = Find(addr);
  if (!r || r->addr != addr) {
    fprintf(stderr, "ondravel: no special function register at 0x%08X\n", addr);
    abort();
  }
  return *r;
}

void Write(Register &r, uint32_t form, uint32_t v) {
  uint32_t old = r.value;
  switch (form) {
    case 0: r.value = v; break;
    case SFR_CLR_OFFSET: r.value = old & ~v; break;
    case SFR_SET_OFFSET: r.value = old | v; break;
    default: r.value = old ^ v; break;
  }
  if (r.write) r.write(r.addr, r.value, old);
}

}  // namespace

void SfrAttach(uint32_t addr, SfrReadHook read, SfrWriteHook write) {
  Register &r = Must(addr);
  r.read = read;
  r.write = write;
}

uint32_t SfrStored(uint32_t addr) { return Must(addr).value; }
uint32_t *SfrCell(uint32_t addr) { return &Must(addr).value; }
void SfrStore(uint32_t addr, uint32_t value) { Must(addr).value = value; }
void SfrSetBits(uint32_t addr, uint32_t bits) { Must(addr).value |= bits; }

void SfrResetAll(void) {
  for (Register &r : table.regs) r.value = r.reset;
}

uint32_t SfrRead(uint32_t addr) {
  Register *r = Find(addr);
  if (!r) return 0;
  if (addr != r->addr) return 0;   // the CLR/SET/INV forms read as nothing
  return r->read ? r->read(r->addr, r->value) : r->value;
}

void SfrWrite(uint32_t addr, uint32_t value) {
  Register *r = Find(addr);
  if (!r) return;
  Write(*r, addr - r->addr, value);
}

// ---- the byte bus ---------------------------------------------------------------------
static uint8_t *RamByte(uint32_t addr) {
  if ((addr >= 0x80000000u && addr < 0x80000000u + RAM_SIZE) ||
      (addr >= 0xA0000000u && addr < 0xA0000000u + RAM_SIZE))
    return &DataRAM[addr & (RAM_SIZE - 1)];
  return nullptr;
}

bool BusRead8(uint32_t addr, uint8_t *value) {
  if (uint8_t *p = RamByte(addr)) {
    *value = *p;
    return true;
  }
  if (addr >= SFR_BASE && addr < SFR_END) {
    uint32_t word = addr & ~3u;
    *value = (uint8_t)(SfrRead(word) >> ((addr & 3) * 8));
    return true;
  }
  return false;
}

bool BusWrite8(uint32_t addr, uint8_t value) {
  if (uint8_t *p = RamByte(addr)) {
    *p = value;
    return true;
  }
  if (addr >= SFR_BASE && addr < SFR_END) {
    Register *r = Find(addr);
    if (!r) return true;   // unimplemented: writes are ignored
    uint32_t form = (addr - r->addr) & ~3u;
    int shift = (int)(addr & 3) * 8;
    uint32_t lane = (uint32_t)value << shift;
    if (form == 0) lane = (r->value & ~(0xFFu << shift)) | lane;
    Write(*r, form, lane);
    return true;
  }
  return false;
}
