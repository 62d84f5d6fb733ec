// The register table, built from the chip's list before main.
#include "RegisterBus.h"
#include <cstdio>
#include <cstdlib>

namespace {

// One register of the chip. `value` is the stored word, which a read hook may override for the
// firmware; `owner` stays null until a model attaches.
struct Register {
  uint32_t addr;
  uint32_t reset;
  uint32_t value;
  const char *name;
  const Peripheral *owner;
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
  // Index + 1 lets the zeroed array mean "no register" without a separate fill.
  uint16_t slot[kSlots];   // (addr - SFR_BASE) >> 4 -> index + 1, 0 for none
  int n = 0;
  Table() : regs{}, slot{} {
#define OV_SFR_ROW(name, addr, reset) Add(#name, addr, reset);
    OV_SFR_LIST(OV_SFR_ROW)
#undef OV_SFR_ROW
  }
  void Add(const char *name, uint32_t addr, uint32_t reset) {
    // n has already moved on when the slot is written, so the first register gets 1.
    regs[n++] = {addr, reset, reset, name, nullptr, nullptr, nullptr};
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

// For the board's own code, which must name a register's base address: a hole or a CLR/SET/INV
// address aborts here, while firmware accesses go through Find and are tolerated.
Register &Must(uint32_t addr) {
  Register *r = Find(addr);
  if (!r || r->addr != addr) {
    fprintf(stderr, "ondravel: no special function register at 0x%08X\n", addr);
    abort();
  }
  return *r;
}

// With 0x0F stored and v = 0x3C, CLR leaves 0x03, SET 0x3F and INV 0x33. The hook runs after the
// store, so it sees the new value in place and gets the old one as an argument.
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

void SfrAttach(const Peripheral &owner, uint32_t addr, SfrReadHook read, SfrWriteHook write) {
  Register &r = Must(addr);
  // The same owner may attach again, as models do at every reset; the hooks are simply replaced.
  if (r.owner && r.owner != &owner) {
    fprintf(stderr, "ondravel: %s has two owners: %s and %s\n", r.name, r.owner->name, owner.name);
    abort();
  }
  r.owner = &owner;
  r.read = read;
  r.write = write;
}

uint32_t SfrStored(uint32_t addr) { return Must(addr).value; }
// The table never moves, so the pointer stays good for the whole run. Writes through it, like
// SfrStore and SfrSetBits, call no hook.
uint32_t *SfrCell(uint32_t addr) { return &Must(addr).value; }
void SfrStore(uint32_t addr, uint32_t value) { Must(addr).value = value; }
void SfrSetBits(uint32_t addr, uint32_t bits) { Must(addr).value |= bits; }

// Hooks and owners stay, and no write hook hears of the change.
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

bool SfrRead8(uint32_t addr, uint8_t *value) {
  if (addr < SFR_BASE || addr >= SFR_END) return false;
  *value = (uint8_t)(SfrRead(addr & ~3u) >> ((addr & 3) * 8));
  return true;
}

bool SfrWrite8(uint32_t addr, uint8_t value) {
  if (addr < SFR_BASE || addr >= SFR_END) return false;
  Register *r = Find(addr);
  if (!r) return true;   // unimplemented: writes are ignored
  uint32_t form = (addr - r->addr) & ~3u;
  int shift = (int)(addr & 3) * 8;
  uint32_t lane = (uint32_t)value << shift;
  // A plain byte write keeps the other three bytes: 0xAA at offset 1 turns 0x11223344 into
  // 0x1122AA44. In the other forms the zero bits around the lane already leave them alone.
  if (form == 0) lane = (r->value & ~(0xFFu << shift)) | lane;
  Write(*r, form, lane);
  return true;
}
