// Port registers and pin levels; change notice raises its flag when an
// enabled CN pin changes level, whoever changed it, and INT0..INT4 theirs on
// the edge that INTCON selects.
#include "Ports.h"
#include "Chip.h"
#include "Interrupts.h"
#include "RegisterBus.h"

namespace {

constexpr uint32_t kTris[PORT_COUNT] = {TRISB.addr, TRISC.addr, TRISD.addr, TRISE.addr, TRISF.addr, TRISG.addr};
// Pins the 64-pin package has.
constexpr uint32_t kPins[PORT_COUNT] = {0xFFFFu, 0xF000u, 0x0FFFu, 0x00FFu, 0x003Bu, 0x03CCu};
constexpr uint32_t kCNCON = CNCON.addr, kCNEN = CNEN.addr, kCNPUE = CNPUE.addr;

uint32_t TRIS(int p) { return SfrStored(kTris[p]); }
uint32_t LAT(int p) { return SfrStored(kTris[p] + 0x20); }
uint32_t ODC(int p) { return SfrStored(kTris[p] + 0x30); }

// Change-notice inputs CN0..CN18 as port and bit.
struct CnPin {
  int port, bit;
};
constexpr CnPin kCn[] = {
    {PORT_C, 14}, {PORT_C, 13}, {PORT_B, 0}, {PORT_B, 1}, {PORT_B, 2}, {PORT_B, 3}, {PORT_B, 4},
    {PORT_B, 5},  {PORT_G, 6},  {PORT_G, 7}, {PORT_G, 8}, {PORT_G, 9}, {PORT_B, 15}, {PORT_D, 4},
    {PORT_D, 5},  {PORT_D, 6},  {PORT_D, 7}, {PORT_F, 4}, {PORT_F, 5},
};
constexpr int kCnCount = sizeof kCn / sizeof kCn[0];

// External interrupts INT0..INT4 on RD0, RD8..RD11; INTCON picks the edge.
constexpr int kIntBit[5] = {0, 8, 9, 10, 11};
constexpr int kIntIrq[5] = {IRQ_INT0, IRQ_INT1, IRQ_INT2, IRQ_INT3, IRQ_INT4};
constexpr uint32_t kINTCON = INTCON.addr;

uint32_t driven[PORT_COUNT], drive[PORT_COUNT];   // which pins a device drives, and to what
uint32_t last[PORT_COUNT];                        // levels as last seen

uint32_t PullUps(int p) {
  uint32_t cnpue = SfrStored(kCNPUE), m = 0;
  for (int i = 0; i < kCnCount; i++)
    if (kCn[i].port == p && (cnpue >> i & 1)) m |= 1u << kCn[i].bit;
  return m;
}

uint32_t Levels(int p) {
  uint32_t out = ~TRIS(p);
  uint32_t released = out & ODC(p) & LAT(p);   // open drain, high: let go
  uint32_t chip = out & ~released;
  uint32_t outside = (drive[p] & driven[p]) | (PullUps(p) & ~driven[p]) | (released & ~driven[p]);
  return ((LAT(p) & chip) | (outside & ~chip)) & kPins[p];
}

// Re-reads every level; tells change notice and INT0..INT4 what changed.
void Settle() {
  bool cn = false;
  uint32_t cnen = SfrStored(kCNEN);
  bool cnOn = SfrStored(kCNCON) & CNCON_ON;
  for (int p = 0; p < PORT_COUNT; p++) {
    uint32_t now = Levels(p), changed = now ^ last[p];
    if (!changed) continue;
    last[p] = now;
    for (int i = 0; i < kCnCount; i++)
      if (kCn[i].port == p && (changed >> kCn[i].bit & 1) && (cnen >> i & 1)) cn = true;
    if (p == PORT_D) {
      uint32_t intcon = SfrStored(kINTCON);
      for (int i = 0; i < 5; i++) {
        if (!(changed >> kIntBit[i] & 1)) continue;
        bool rising = now >> kIntBit[i] & 1;
        if (rising == (bool)(intcon >> i & 1)) IrqRaise(kIntIrq[i]);
      }
    }
  }
  if (cn && cnOn) IrqRaise(IRQ_CN);
}

int PortOf(uint32_t addr) { return (int)((addr - kTris[0]) >> 6); }

uint32_t PortRead(uint32_t addr, uint32_t) { return Levels(PortOf(addr)); }

// Writing PORTx writes the latch, as on the chip.
void PortWritten(uint32_t addr, uint32_t value, uint32_t) {
  SfrStore(addr + 0x10, value);
  Settle();
}

void Changed(uint32_t, uint32_t, uint32_t) { Settle(); }

}  // namespace

void PortsReset(void) {
  for (int p = 0; p < PORT_COUNT; p++) {
    SfrAttach(kTris[p], nullptr, Changed);
    SfrAttach(kTris[p] + 0x10, PortRead, PortWritten);
    SfrAttach(kTris[p] + 0x20, nullptr, Changed);
    SfrAttach(kTris[p] + 0x30, nullptr, Changed);
  }
  SfrAttach(kCNPUE, nullptr, Changed);
  SfrAttach(kCNEN, nullptr, Changed);
  for (int p = 0; p < PORT_COUNT; p++) last[p] = Levels(p);
}

void PinDrive(int port, int bit, int level) {
  uint32_t m = 1u << bit;
  if (level < 0) {
    driven[port] &= ~m;
  } else {
    driven[port] |= m;
    drive[port] = level ? drive[port] | m : drive[port] & ~m;
  }
  Settle();
}

int PinLevel(int port, int bit) { return (int)(Levels(port) >> bit & 1); }
