// Vectors, their requests and their handlers as the data sheet lists them.
#include "Interrupts.h"
#include <cstdio>
#include <initializer_list>
#include "BoardInternal.h"
#include "CoreTimer.h"
#include "Hal.h"
#include "RegisterBus.h"

// A handler the firmware has not built yet is a null address.
#define OV_WEAK_HANDLER(handler, ...) __attribute__((weak)) void handler(void);
OV_VECTOR_LIST(OV_WEAK_HANDLER)
#undef OV_WEAK_HANDLER

namespace {

struct Mask {
  uint32_t bits[3];
};

constexpr Mask Requests(std::initializer_list<int> irqs) {
  Mask m{};
  for (int irq : irqs) m.bits[irq / 32] |= 1u << (irq % 32);
  return m;
}

struct Vector {
  int vector;
  const char *name;
  void (*handler)(void);
  Mask requests;
};

#define OV_VECTOR_ROW(handler, vector, ...) {vector, #handler, handler, Requests({__VA_ARGS__})},
const Vector kVectors[] = {OV_VECTOR_LIST(OV_VECTOR_ROW)};
#undef OV_VECTOR_ROW
constexpr int kVectorCount = sizeof kVectors / sizeof kVectors[0];
static_assert(kVectorCount < 128, "vectorOf holds a vector index in a signed char");

const uint32_t kIFS[3] = {IFS0.addr, IFS1.addr, IFS2.addr};
const uint32_t kIEC[3] = {IEC0.addr, IEC1.addr, IEC2.addr};
const uint32_t kIPC[13] = {IPC0.addr, IPC1.addr, IPC2.addr, IPC3.addr, IPC4.addr, IPC5.addr, IPC6.addr,
                           IPC7.addr, IPC8.addr, IPC9.addr, IPC10.addr, IPC11.addr, IPC12.addr};

uint32_t cp0[32];   // but Count and Compare, which are the core timer's
bool warned[kVectorCount];

// The controller's registers, held directly: dispatch runs on every event.
uint32_t *ifs[3], *iec[3], *ipc[16];
// The vector each request bit belongs to (-1: none on this chip), so a
// dispatch looks only at what is pending.
signed char vectorOf[96];

int Priority(int vector) { return (int)((*ipc[vector / 4] >> IPC_PRIORITY_POS(vector)) & 7u); }
int SubPriority(int vector) { return (int)((*ipc[vector / 4] >> IPC_SUBPRIORITY_POS(vector)) & 3u); }

// A flag or an enable written by the firmware may make something pending.
void FlagsWritten(uint32_t, uint32_t, uint32_t) {
  if (InterruptPending()) BoardDue = true;
}

void InterruptsReset();
const Peripheral kInterruptController{"interrupt controller", InterruptsReset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kInterruptController);

void InterruptsReset() {
  for (uint32_t &r : cp0) r = 0;
  cp0[CP0_CONFIG] = 2;   // kseg0 uncached at reset
  for (int i = 0; i < 3; i++) {
    SfrAttach(kInterruptController, kIFS[i], nullptr, FlagsWritten);
    SfrAttach(kInterruptController, kIEC[i], nullptr, FlagsWritten);
    ifs[i] = SfrCell(kIFS[i]);
    iec[i] = SfrCell(kIEC[i]);
  }
  // Vectors 52 to 63 are not on this chip: their priorities read as IPC12's.
  for (int i = 0; i < 16; i++) ipc[i] = SfrCell(kIPC[i < 13 ? i : 12]);
  for (int irq = 0; irq < 96; irq++) {
    vectorOf[irq] = -1;
    for (int i = 0; i < kVectorCount; i++)
      if ((kVectors[i].requests.bits[irq / 32] >> (irq % 32)) & 1u) vectorOf[irq] = (signed char)i;
  }
}

}  // namespace

void IrqRaise(int irq) {
  if (ifs[0]) *ifs[irq / 32] |= 1u << (irq % 32);   // nothing to raise before the first power-up
}
bool IrqFlag(int irq) { return (*ifs[irq / 32] >> (irq % 32)) & 1u; }
bool IrqEnabled(int irq) { return (*iec[irq / 32] >> (irq % 32)) & 1u; }

bool InterruptPending(void) {
  return (*ifs[0] & *iec[0]) | (*ifs[1] & *iec[1]) | (*ifs[2] & *iec[2]);
}

void InterruptDispatch(void) {
  if (!(cp0[CP0_STATUS] & STATUS_IE) || !InterruptPending()) return;
  uint64_t served[2] = {0, 0};   // a bit per vector index: each runs once a dispatch
  for (;;) {
    // The highest priority, then sub-priority, then the lowest vector.
    int best = -1, bestPri = 0, bestSub = -1;
    for (int k = 0; k < 3; k++)
      for (uint32_t m = *ifs[k] & *iec[k]; m; m &= m - 1) {
        int i = vectorOf[k * 32 + __builtin_ctz(m)];
        if (i < 0 || ((served[i >> 6] >> (i & 63)) & 1)) continue;
        int p = Priority(kVectors[i].vector), s = SubPriority(kVectors[i].vector);
        if (p > bestPri || (p == bestPri && p > 0 && (s > bestSub || (s == bestSub && i < best))))
          best = i, bestPri = p, bestSub = s;
      }
    if (best < 0) return;
    served[best >> 6] |= 1ull << (best & 63);
    const Vector &v = kVectors[best];
    if (!v.handler) {
      // Enabled with no handler: on the chip this would hang in the default
      // vector. Say so once and mask it rather than spin.
      if (!warned[best]) fprintf(stderr, "ondravel: %s enabled but not built; masked\n", v.name);
      warned[best] = true;
      for (int i = 0; i < 3; i++) *iec[i] &= ~v.requests.bits[i];
      continue;
    }
    v.handler();
  }
}

void EnableInterrupts(void) {
  if (!(SfrStored(INTCON.addr) & INTCON_MVEC))
    fprintf(stderr, "ondravel: interrupts enabled in single-vector mode\n");
  cp0[CP0_STATUS] |= STATUS_IE;
  BoardDue = true;
}

uint32_t CP0Read(int reg) {
  if (reg == CP0_COUNT) return CoreTimerCount();
  if (reg == CP0_COMPARE) return CoreTimerCompare();
  return cp0[reg & 31];
}

void CP0Write(int reg, uint32_t value) {
  if (reg == CP0_COUNT) return CoreTimerSetCount(value);
  if (reg == CP0_COMPARE) return CoreTimerSetCompare(value);
  cp0[reg & 31] = value;
}
