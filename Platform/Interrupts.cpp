// Vectors, their requests and their handlers as the data sheet lists them.
#include "Interrupts.h"
#include <cstdio>
#include "BoardInternal.h"
#include "Chip.h"
#include "RegisterBus.h"

// The firmware's handlers; one that is not built yet is a null address.
__attribute__((weak)) void T1Interrupt(void);
__attribute__((weak)) void T2Interrupt(void);
__attribute__((weak)) void T3Interrupt(void);
__attribute__((weak)) void T4Interrupt(void);
__attribute__((weak)) void T5Interrupt(void);
__attribute__((weak)) void INT1Interrupt(void);
__attribute__((weak)) void INT2Interrupt(void);
__attribute__((weak)) void INT3Interrupt(void);
__attribute__((weak)) void INT4Interrupt(void);
__attribute__((weak)) void OC2Interrupt(void);
__attribute__((weak)) void CNInterrupt(void);
__attribute__((weak)) void I2C1Interrupt(void);
__attribute__((weak)) void ADC1Interrupt(void);

namespace {

struct Vector {
  int vector;
  const char *name;
  void (*handler)(void);
  int irq[3];   // its requests, -1 for none
};

const Vector kVectors[] = {
    {VEC_T1, "T1Interrupt", T1Interrupt, {IRQ_T1, -1, -1}},
    {VEC_INT1, "INT1Interrupt", INT1Interrupt, {IRQ_INT1, -1, -1}},
    {VEC_T2, "T2Interrupt", T2Interrupt, {IRQ_T2, -1, -1}},
    {VEC_OC2, "OC2Interrupt", OC2Interrupt, {IRQ_OC2, -1, -1}},
    {VEC_INT2, "INT2Interrupt", INT2Interrupt, {IRQ_INT2, -1, -1}},
    {VEC_T3, "T3Interrupt", T3Interrupt, {IRQ_T3, -1, -1}},
    {VEC_INT3, "INT3Interrupt", INT3Interrupt, {IRQ_INT3, -1, -1}},
    {VEC_T4, "T4Interrupt", T4Interrupt, {IRQ_T4, -1, -1}},
    {VEC_INT4, "INT4Interrupt", INT4Interrupt, {IRQ_INT4, -1, -1}},
    {VEC_T5, "T5Interrupt", T5Interrupt, {IRQ_T5, -1, -1}},
    {VEC_I2C1, "I2C1Interrupt", I2C1Interrupt, {IRQ_I2C1B, IRQ_I2C1S, IRQ_I2C1M}},
    {VEC_CN, "CNInterrupt", CNInterrupt, {IRQ_CN, -1, -1}},
    {VEC_AD1, "ADC1Interrupt", ADC1Interrupt, {IRQ_AD1, -1, -1}},
};
constexpr int kVectorCount = sizeof kVectors / sizeof kVectors[0];

const uint32_t kIFS[3] = {IFS0.addr, IFS1.addr, IFS2.addr};
const uint32_t kIEC[3] = {IEC0.addr, IEC1.addr, IEC2.addr};
constexpr uint32_t kIPC0 = IPC0.addr;

uint32_t cp0[32];
uint32_t countOffset;   // Count follows the board's time: one count per two 12.5 ns clocks
bool warned[kVectorCount];

// The controller's registers, held directly: dispatch runs on every event.
uint32_t *ifs[3], *iec[3], *ipc[16];
struct Mask {
  uint32_t bits[3];
};
Mask requestMask[kVectorCount];

int Priority(int vector) { return (int)((*ipc[vector / 4] >> IPC_PRIORITY_POS(vector)) & 7u); }
int SubPriority(int vector) { return (int)((*ipc[vector / 4] >> IPC_SUBPRIORITY_POS(vector)) & 3u); }

bool Requesting(int i) {
  const Mask &m = requestMask[i];
  return (*ifs[0] & *iec[0] & m.bits[0]) | (*ifs[1] & *iec[1] & m.bits[1]) | (*ifs[2] & *iec[2] & m.bits[2]);
}

// A flag or an enable written by the firmware may make something pending.
void FlagsWritten(uint32_t, uint32_t, uint32_t) {
  if (InterruptPending()) BoardDue = true;
}

}  // namespace

void InterruptsReset(void) {
  for (uint32_t &r : cp0) r = 0;
  countOffset = 0;
  cp0[CP0_CONFIG] = 2;   // kseg0 uncached at reset
  for (int i = 0; i < 3; i++) {
    SfrAttach(kIFS[i], nullptr, FlagsWritten);
    SfrAttach(kIEC[i], nullptr, FlagsWritten);
    ifs[i] = SfrCell(kIFS[i]);
    iec[i] = SfrCell(kIEC[i]);
  }
  for (int i = 0; i < 13; i++) ipc[i] = SfrCell(kIPC0 + 0x10u * (uint32_t)i);
  for (int i = 13; i < 16; i++) ipc[i] = ipc[12];
  for (int v = 0; v < kVectorCount; v++) {
    requestMask[v] = {};
    for (int irq : kVectors[v].irq)
      if (irq >= 0) requestMask[v].bits[irq / 32] |= 1u << (irq % 32);
  }
}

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
  bool served[kVectorCount] = {};
  for (;;) {
    int best = -1, bestPri = 0, bestSub = -1;
    for (int i = 0; i < kVectorCount; i++) {
      if (served[i] || !Requesting(i)) continue;
      int p = Priority(kVectors[i].vector), s = SubPriority(kVectors[i].vector);
      if (p > bestPri || (p == bestPri && p > 0 && s > bestSub)) best = i, bestPri = p, bestSub = s;
    }
    if (best < 0) return;
    served[best] = true;
    const Vector &v = kVectors[best];
    if (!v.handler) {
      // Enabled with no handler: on the chip this would hang in the default
      // vector. Say so once and mask it rather than spin.
      if (!warned[best]) fprintf(stderr, "ondravel: %s enabled but not built; masked\n", v.name);
      warned[best] = true;
      for (int irq : v.irq)
        if (irq >= 0) *iec[irq / 32] &= ~(1u << (irq % 32));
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
  if (reg == CP0_COUNT) return (uint32_t)(g_board_now / 2) + countOffset;
  return cp0[reg & 31];
}

void CP0Write(int reg, uint32_t value) {
  if (reg == CP0_COUNT) countOffset = value - (uint32_t)(g_board_now / 2);
  cp0[reg & 31] = value;
}
