// Port registers and the lines on the pins. Levels are kept as bit masks per
// port, so a register write costs a few bitwise operations; the drivers of a
// pin are folded into the masks only when one of them changes, and the
// pull-ups and change-notice enables only when CNPUE or CNEN is written.
#include "Ports.h"
#include <cstdio>
#include <cstdlib>
#include "Interrupts.h"
#include "RegisterBus.h"
#include "Watchers.h"

namespace {

void PortsReset();
const Peripheral kPorts{"I/O ports", PortsReset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kPorts);

struct PortRegs {
  uint32_t tris, port, lat, odc;
};
constexpr PortRegs kRegs[PORT_COUNT] = {
    {TRISB.addr, PORTB.addr, LATB.addr, ODCB.addr}, {TRISC.addr, PORTC.addr, LATC.addr, ODCC.addr},
    {TRISD.addr, PORTD.addr, LATD.addr, ODCD.addr}, {TRISE.addr, PORTE.addr, LATE.addr, ODCE.addr},
    {TRISF.addr, PORTF.addr, LATF.addr, ODCF.addr}, {TRISG.addr, PORTG.addr, LATG.addr, ODCG.addr},
};
// Pins the 64-pin package has.
constexpr uint32_t kPins[PORT_COUNT] = {0xFFFFu, 0xF000u, 0x0FFFu, 0x00FFu, 0x003Bu, 0x03CCu};
constexpr uint32_t kCNCON = CNCON.addr, kCNEN = CNEN.addr, kCNPUE = CNPUE.addr, kAD1PCFG = AD1PCFG.addr;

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
constexpr uint32_t kIntPins = 1u << 0 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11;
constexpr uint32_t kINTCON = INTCON.addr;

// The drivers of each pin, and what they add up to.
PinDriver *drivers[PORT_COUNT][16];
uint32_t driven[PORT_COUNT];      // some driver drives the pin
uint32_t drivenHigh[PORT_COUNT];  // ... and the lowest of them is high
uint32_t drivenVoltage[PORT_COUNT];   // ... and one of them is a voltage, not a level
uint32_t taken[PORT_COUNT];       // a chip module has the pin
uint32_t takenFloat[PORT_COUNT];  // ... and lets it float (an open drain released)
double drivenVolts[PORT_COUNT][16];
uint32_t pullUp[PORT_COUNT];      // CNPUE, by port
uint32_t cnEnabled[PORT_COUNT];   // CNEN, by port
// As last seen
uint32_t last[PORT_COUNT], lastHeld[PORT_COUNT];
double lastVolts[PORT_COUNT][16];
uint32_t lastBetween[PORT_COUNT];   // lastVolts is neither 0 nor the supply

Watchers<PinWatchFn> levelWatchers{"pin watchers"};
Watchers<PinHeldFn> heldWatchers{"pin watchers"};
Watchers<PinVoltsFn> voltsWatchers{"pin watchers"};

// The port registers' stored values, held directly: every edge reads them.
uint32_t *trisCell[PORT_COUNT], *latCell[PORT_COUNT], *odcCell[PORT_COUNT];

bool settling;
constexpr unsigned kAllPorts = (1u << PORT_COUNT) - 1;
unsigned dirty = kAllPorts;   // ports whose lines may have changed since they were last seen

void PullUpsWritten() {
  uint32_t cnpue = SfrStored(kCNPUE), cnen = SfrStored(kCNEN);
  for (int p = 0; p < PORT_COUNT; p++) pullUp[p] = cnEnabled[p] = 0;
  for (int i = 0; i < kCnCount; i++) {
    if (cnpue >> i & 1) pullUp[kCn[i].port] |= 1u << kCn[i].bit;
    if (cnen >> i & 1) cnEnabled[kCn[i].port] |= 1u << kCn[i].bit;
  }
}

// The port's own output, bit by bit: driven low, driven high, let float high.
struct PortOutput {
  uint32_t low, high, weakHigh;
};

void BindCells() {
  for (int p = 0; p < PORT_COUNT; p++) {
    trisCell[p] = SfrCell(kRegs[p].tris);
    latCell[p] = SfrCell(kRegs[p].lat);
    odcCell[p] = SfrCell(kRegs[p].odc);
  }
}

PortOutput Output(int p) {
  if (!trisCell[0]) BindCells();   // a line asked about before the first power-up
  uint32_t lat = *latCell[p], odc = *odcCell[p];
  uint32_t out = ~*trisCell[p] & ~taken[p];
  return {out & ~lat, out & lat & ~odc, pullUp[p] | takenFloat[p]};
}

uint32_t Levels(int p) {
  PortOutput o = Output(p);
  uint32_t others = (driven[p] & drivenHigh[p]) | (~driven[p] & (o.high | o.weakHigh));
  return ~o.low & others & kPins[p];
}

// Lines that something drives or pulls.
uint32_t Held(int p) {
  PortOutput o = Output(p);
  return (o.low | o.high | o.weakHigh | driven[p]) & kPins[p];
}

double Voltage(int p, int bit, const PortOutput &o) {
  uint32_t m = 1u << bit;
  if (!(kPins[p] & m) || (o.low & m)) return 0.0;
  if (driven[p] & m) return drivenVolts[p][bit];
  return (o.high | o.weakHigh) & m ? PIN_VDD : 0.0;
}

void TellLevels(int p, uint32_t changed, uint32_t now) {
  for (int bit = 0; changed; bit++, changed >>= 1)
    if (changed & 1)
      for (int i = 0; i < levelWatchers.count; i++) levelWatchers.list[i].fn(levelWatchers.list[i].ctx, p, bit, (int)(now >> bit & 1));
}

// The other two kinds of watcher, for the pins whose level changed or might
// have moved without a change of level.
void TellOthers(int p, uint32_t levelChanged, uint32_t now) {
  if (heldWatchers.count) {
    uint32_t held = Held(p), changed = levelChanged | (held ^ lastHeld[p]);
    lastHeld[p] = held;
    for (int bit = 0; changed; bit++, changed >>= 1) {
      if (!(changed & 1)) continue;
      int h = held >> bit & 1 ? (int)(now >> bit & 1) : PIN_FLOAT;
      for (int i = 0; i < heldWatchers.count; i++) heldWatchers.list[i].fn(heldWatchers.list[i].ctx, p, bit, h);
    }
  }
  if (voltsWatchers.count) {
    // Without a voltage on it a line is at 0 or the supply, as its level says.
    uint32_t maybe = levelChanged | drivenVoltage[p] | lastBetween[p];
    if (!maybe) return;
    PortOutput o = Output(p);
    for (int bit = 0; maybe; bit++, maybe >>= 1) {
      if (!(maybe & 1)) continue;
      double v = Voltage(p, bit, o);
      if (v == lastVolts[p][bit]) continue;
      lastVolts[p][bit] = v;
      uint32_t m = 1u << bit;
      lastBetween[p] = v != 0 && v != PIN_VDD ? lastBetween[p] | m : lastBetween[p] & ~m;
      for (int i = 0; i < voltsWatchers.count; i++) voltsWatchers.list[i].fn(voltsWatchers.list[i].ctx, p, bit, v);
    }
  }
}

// Re-reads the levels of the ports marked; tells change notice, INT0..INT4
// and the watchers what changed. A watcher that drives a pin in turn is
// heard after it.
void Settle(unsigned ports) {
  dirty |= ports;
  if (settling) return;
  struct Guard {
    Guard() { settling = true; }
    ~Guard() { settling = false; }
  } guard;
  bool others = heldWatchers.count || voltsWatchers.count;
  while (dirty) {
    bool cn = false;
    for (int p = 0; p < PORT_COUNT; p++) {
      if (!(dirty >> p & 1)) continue;
      dirty &= ~(1u << p);
      uint32_t now = Levels(p), changed = now ^ last[p];
      if (!changed) {
        if (others) TellOthers(p, 0, now);
        continue;
      }
      last[p] = now;
      if (changed & cnEnabled[p]) cn = true;
      if (p == PORT_D && (changed & kIntPins)) {
        uint32_t intcon = SfrStored(kINTCON);
        for (int i = 0; i < 5; i++) {
          if (!(changed >> kIntBit[i] & 1)) continue;
          bool rising = now >> kIntBit[i] & 1;
          if (rising == (bool)(intcon >> i & 1)) IrqRaise(kIntIrq[i]);
        }
      }
      TellLevels(p, changed, now);
      if (others) TellOthers(p, changed, now);
    }
    if (cn && (SfrStored(kCNCON) & CNCON_ON)) IrqRaise(IRQ_CN);
  }
}

// The port a register of the port group belongs to.
int PortOf(uint32_t addr) {
  for (int p = 0; p < PORT_COUNT; p++)
    if (addr == kRegs[p].port || addr == kRegs[p].tris || addr == kRegs[p].lat || addr == kRegs[p].odc) return p;
  return 0;
}

// A pin the ADC has reads 0.
uint32_t PortRead(uint32_t addr, uint32_t) {
  int p = PortOf(addr);
  uint32_t levels = Levels(p);
  return p == PORT_B ? levels & SfrStored(kAD1PCFG) : levels;
}

// Writing PORTx writes the latch, as on the chip.
void PortWritten(uint32_t addr, uint32_t value, uint32_t) {
  int p = PortOf(addr);
  SfrStore(kRegs[p].lat, value);
  Settle(1u << p);
}

void Changed(uint32_t addr, uint32_t, uint32_t) { Settle(1u << PortOf(addr)); }

void ChangeNoticeWritten(uint32_t, uint32_t, uint32_t) {
  PullUpsWritten();
  Settle(kAllPorts);
}

// Folds the pin's drivers into the port's masks.
void Resolve(int p, int bit) {
  uint32_t m = 1u << bit;
  bool any = false, module = false, moduleFloats = false, voltage = false;
  double low = PIN_VDD;
  for (PinDriver *d = drivers[p][bit]; d; d = d->next) {
    if (d->chipModule) {
      module = true;
      moduleFloats = d->state == PIN_FLOAT;
    }
    if (d->state == PIN_FLOAT) continue;
    if (d->state == 2) voltage = true;
    double v = d->state == 2 ? d->volts : d->state ? PIN_VDD : 0.0;
    if (!any || v < low) low = v;
    any = true;
  }
  driven[p] = any ? driven[p] | m : driven[p] & ~m;
  drivenHigh[p] = any && low >= PIN_THRESHOLD ? drivenHigh[p] | m : drivenHigh[p] & ~m;
  drivenVoltage[p] = voltage ? drivenVoltage[p] | m : drivenVoltage[p] & ~m;
  taken[p] = module ? taken[p] | m : taken[p] & ~m;
  takenFloat[p] = module && moduleFloats ? takenFloat[p] | m : takenFloat[p] & ~m;
  drivenVolts[p][bit] = any ? low : 0.0;
  dirty |= 1u << p;   // the next Settle looks again, whoever calls it
}

void Attach(PinDriver &d) {
  if (d.attached) return;
  // Wiring faults: the model that made them is wrong, so say so and stop.
  if (d.port < 0 || d.port >= PORT_COUNT || d.bit < 0 || d.bit > 15 || !(kPins[d.port] >> d.bit & 1)) {
    fprintf(stderr, "ondravel: %s is wired to a pin the chip does not have\n", d.name);
    abort();
  }
  for (PinDriver *o = drivers[d.port][d.bit]; o; o = o->next)
    if (d.chipModule && o->chipModule) {
      fprintf(stderr, "ondravel: %s is taken by both %s and %s\n", PinName(d.port, d.bit).c_str(), o->name, d.name);
      abort();
    }
  d.next = drivers[d.port][d.bit];
  drivers[d.port][d.bit] = &d;
  d.attached = true;
}

void Unlink(PinDriver &d) {
  if (!d.attached) return;
  for (PinDriver **p = &drivers[d.port][d.bit]; *p; p = &(*p)->next)
    if (*p == &d) {
      *p = d.next;
      break;
    }
  d.attached = false;
  d.next = nullptr;
  d.state = PIN_FLOAT;
  Resolve(d.port, d.bit);
}

// At a reset every module of the chip lets go of its pins, and the port
// registers are back at their reset values: the watchers hear what changed.
void PortsReset() {
  BindCells();
  for (int p = 0; p < PORT_COUNT; p++) {
    SfrAttach(kPorts, kRegs[p].tris, nullptr, Changed);
    SfrAttach(kPorts, kRegs[p].port, PortRead, PortWritten);
    SfrAttach(kPorts, kRegs[p].lat, nullptr, Changed);
    SfrAttach(kPorts, kRegs[p].odc, nullptr, Changed);
    for (int bit = 0; bit < 16; bit++)
      for (PinDriver *d = drivers[p][bit], *next; d; d = next) {
        next = d->next;
        if (d->chipModule) Unlink(*d);
      }
  }
  SfrAttach(kPorts, kCNPUE, nullptr, ChangeNoticeWritten);
  SfrAttach(kPorts, kCNEN, nullptr, ChangeNoticeWritten);
  PullUpsWritten();
  for (int p = 0; p < PORT_COUNT; p++) {
    uint32_t now = Levels(p), changed = now ^ last[p];
    last[p] = now;
    TellLevels(p, changed, now);
    TellOthers(p, changed, now);
  }
}

}  // namespace

PinDriver::~PinDriver() { Unlink(*this); }

void PinDrive(PinDriver &d, int level) {
  Attach(d);
  d.state = level < 0 ? PIN_FLOAT : level ? 1 : 0;
  Resolve(d.port, d.bit);
  Settle(1u << d.port);
}

void PinDriveVolts(PinDriver &d, double volts) {
  Attach(d);
  d.state = 2;
  d.volts = volts < 0 ? 0 : volts > PIN_VDD ? PIN_VDD : volts;
  Resolve(d.port, d.bit);
  Settle(1u << d.port);
}

void PinDetach(PinDriver &d) {
  Unlink(d);
  Settle(1u << d.port);
}

int PinLevel(int port, int bit) { return (int)(Levels(port) >> bit & 1); }

double PinVoltage(int port, int bit) { return Voltage(port, bit, Output(port)); }

int PinHeld(int port, int bit) { return Held(port) >> bit & 1 ? PinLevel(port, bit) : PIN_FLOAT; }

std::string PinName(int port, int bit) { return std::string("R") + (char)('B' + port) + std::to_string(bit); }

void PinWatch(PinWatchFn fn, void *ctx) { levelWatchers.Add(fn, ctx); }
void PinUnwatch(PinWatchFn fn, void *ctx) { levelWatchers.Remove(fn, ctx); }

void PinWatchHeld(PinHeldFn fn, void *ctx) {
  for (int p = 0; p < PORT_COUNT; p++) lastHeld[p] = Held(p);
  heldWatchers.Add(fn, ctx);
}
void PinUnwatchHeld(PinHeldFn fn, void *ctx) { heldWatchers.Remove(fn, ctx); }

void PinWatchVolts(PinVoltsFn fn, void *ctx) {
  for (int p = 0; p < PORT_COUNT; p++) {
    lastBetween[p] = 0;
    for (int bit = 0; bit < 16; bit++) {
      double v = lastVolts[p][bit] = PinVoltage(p, bit);
      if (v != 0 && v != PIN_VDD) lastBetween[p] |= 1u << bit;
    }
  }
  voltsWatchers.Add(fn, ctx);
}
void PinUnwatchVolts(PinVoltsFn fn, void *ctx) { voltsWatchers.Remove(fn, ctx); }
