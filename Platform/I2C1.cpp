// I2C1: the registers and their meaning; the bits on the wire are the bus
// engines' (I2cMaster, I2cTarget). The status bits the hardware sets are
// kept in I2C1STAT itself; software can only clear BCL, IWCOL and I2COV.
#include "I2C1.h"
#include "BoardInternal.h"
#include "Hal.h"
#include "I2cMaster.h"
#include "I2cTarget.h"
#include "Interrupts.h"
#include "RegisterBus.h"

namespace {

void I2c1Reset();
const Peripheral kI2c1{"I2C1", I2c1Reset, nullptr};
[[maybe_unused]] const bool registered = PeripheralRegister(kI2c1);

constexpr uint32_t kCON = I2C1CON.addr, kSTAT = I2C1STAT.addr, kADD = I2C1ADD.addr, kMSK = I2C1MSK.addr,
                   kBRG = I2C1BRG.addr, kTRN = I2C1TRN.addr, kRCV = I2C1RCV.addr;
constexpr uint32_t kStatClearable = I2CSTAT_BCL | I2CSTAT_IWCOL | I2CSTAT_I2COV;

I2cLines moduleLines{"I2C1 (SDA1)", "I2C1 (SCL1)", true};

uint32_t Con() { return SfrStored(kCON); }
uint32_t Stat() { return SfrStored(kSTAT); }
void Stat(uint32_t set, uint32_t clear) { SfrStore(kSTAT, (Stat() & ~clear) | set); }
void ConClear(uint32_t bits) { SfrStore(kCON, Con() & ~bits); }

void Request(int irq) {
  IrqRaise(irq);
  BoardDue = true;
}

// The SCL half period: (BRG + 2) peripheral clocks; BRG values 0 and 1 are not supported.
uint64_t Half() {
  uint32_t brg = SfrStored(kBRG) & 0xFFFu;
  return (uint64_t)((brg < 2 ? 2 : brg) + 2) * PeripheralClockCounts();
}

bool ownsBus;   // this master sent a start and no stop since

struct Master : I2cMaster {
  Master() : I2cMaster(moduleLines) {}
  void Done(Op op, const I2cResult &r) override {
    if (r.collision) {
      ConClear(I2CCON_MASTER_EVENTS);
      Stat(I2CSTAT_BCL, I2CSTAT_TBF | I2CSTAT_TRSTAT);
      ownsBus = false;
      Request(IRQ_I2C1B);
      return;
    }
    switch (op) {
      case START:
      case RESTART:
        ownsBus = true;
        ConClear(I2CCON_SEN | I2CCON_RSEN);
        break;
      case STOP:
        ownsBus = false;
        ConClear(I2CCON_PEN);
        break;
      case SEND:
        Stat(r.ack ? 0 : I2CSTAT_ACKSTAT, I2CSTAT_TBF | I2CSTAT_TRSTAT | (r.ack ? I2CSTAT_ACKSTAT : 0));
        break;
      case RECEIVE:
        SfrStore(kRCV, r.byte);
        Stat(I2CSTAT_RBF | (Stat() & I2CSTAT_RBF ? I2CSTAT_I2COV : 0), 0);
        ConClear(I2CCON_RCEN);
        break;
      case ACK:
        ConClear(I2CCON_ACKEN);
        break;
      default:
        return;
    }
    Request(IRQ_I2C1M);
  }
} master;

// Bytes received as a slave are loaded into I2C1RCV at their eighth clock
// and raise the slave request after their ninth.
struct Slave : I2cTarget {
  bool secondOf10 = false;    // the first byte of a 10-bit address matched
  bool matched10 = false;     // a whole 10-bit address matched since the last stop

  Slave() : I2cTarget(moduleLines) {}

  static void Loaded(uint8_t byte, uint32_t set, uint32_t clear) {
    SfrStore(kRCV, byte);
    Stat(I2CSTAT_RBF | set, clear);
  }

  Answer Address(uint8_t b) override {
    if (ownsBus || master.Busy()) return NACK;   // this module's own transfer
    uint32_t con = Con(), add = SfrStored(kADD), msk = SfrStored(kMSK);
    secondOf10 = false;
    if (con & I2CCON_A10M) {
      uint32_t hi = b >> 1 & 3u, dontCare = msk >> 8 & 3u;
      if ((b & 0xF8) != 0xF0 || (hi & ~dontCare) != (add >> 8 & 3u & ~dontCare)) return NACK;
      if (!(b & 1)) {
        secondOf10 = true;   // acknowledged; the address is whole with the next byte
        return RECEIVE;
      }
      if (!matched10) return NACK;
      Loaded(b, I2CSTAT_R_W | I2CSTAT_ADD10, I2CSTAT_D_A);
      return TRANSMIT;
    }
    if (b == 0) {
      if (!(con & I2CCON_GCEN)) return NACK;
      Loaded(b, I2CSTAT_GCSTAT, I2CSTAT_D_A | I2CSTAT_R_W);
      return RECEIVE;
    }
    uint32_t a = b >> 1;
    if ((con & I2CCON_STRICT) && (a < 0x08 || a > 0x77)) return NACK;   // reserved
    if ((a & ~msk & 0x7Fu) != (add & ~msk & 0x7Fu)) return NACK;
    bool read = b & 1;
    Loaded(b, read ? I2CSTAT_R_W : 0, I2CSTAT_D_A | (read ? 0 : I2CSTAT_R_W));
    return read ? TRANSMIT : RECEIVE;
  }

  bool Written(uint8_t b) override {
    if (secondOf10) {
      uint32_t dontCare = SfrStored(kMSK) & 0xFFu;
      if ((b & ~dontCare & 0xFFu) != (SfrStored(kADD) & ~dontCare & 0xFFu)) return false;
      matched10 = true;
      Loaded(b, I2CSTAT_ADD10, I2CSTAT_D_A | I2CSTAT_R_W);
      return true;
    }
    if (Stat() & I2CSTAT_RBF) {   // the last byte was never read
      Stat(I2CSTAT_I2COV, 0);
      return false;
    }
    Loaded(b, I2CSTAT_D_A, I2CSTAT_R_W);
    return true;
  }

  int NextByte() override { return -1; }   // the program loads I2C1TRN, then sets SCLREL

  void ByteEnd(bool first, bool acked) override {
    if (Transmitting()) {
      Stat((first ? 0 : I2CSTAT_D_A) | (acked ? 0 : I2CSTAT_ACKSTAT) | I2CSTAT_R_W,
           I2CSTAT_TBF | (first ? I2CSTAT_D_A : 0) | (acked ? I2CSTAT_ACKSTAT : 0));
      if (acked) ConClear(I2CCON_SCLREL);
      Request(IRQ_I2C1S);
      return;
    }
    if (first && secondOf10) return;   // half an address: nothing to tell yet
    secondOf10 = false;
    if (Con() & I2CCON_STREN) {
      HoldScl();
      ConClear(I2CCON_SCLREL);
    }
    Request(IRQ_I2C1S);
  }

  void Started() override { Stat(I2CSTAT_S, I2CSTAT_P); }
  void Stopped() override {
    Stat(I2CSTAT_P, I2CSTAT_S | I2CSTAT_GCSTAT | I2CSTAT_ADD10);
    matched10 = false;
    secondOf10 = false;
  }
} slave;

// ---- the power signal ------------------------------------------------------------

struct PowerWatcher {
  I2c1PowerFn fn;
  void *ctx;
};
constexpr int kMaxPowerWatchers = 8;
PowerWatcher powerWatchers[kMaxPowerWatchers];
int powerWatcherCount;

void TellPower(bool on) {
  for (int i = 0; i < powerWatcherCount; i++) powerWatchers[i].fn(powerWatchers[i].ctx, on);
}

// ---- registers -------------------------------------------------------------------------

void PowerOn() {
  ownsBus = false;
  slave.matched10 = slave.secondOf10 = false;
  moduleLines.Sda(1);   // the pins are the module's now, let go
  moduleLines.Scl(1);
  slave.Join();
  master.Listen();
  TellPower(true);
}

void PowerOff() {
  master.Abort();
  master.Unlisten();
  slave.Leave();
  moduleLines.Detach();   // the pins go back to their port
  ownsBus = false;
  ConClear(I2CCON_MASTER_EVENTS);
  Stat(0, I2CSTAT_S | I2CSTAT_P | I2CSTAT_TBF | I2CSTAT_RBF | I2CSTAT_TRSTAT | I2CSTAT_D_A | I2CSTAT_R_W |
              I2CSTAT_GCSTAT | I2CSTAT_ADD10 | I2CSTAT_ACKSTAT);
  TellPower(false);
}

void BeginMasterEvent(uint32_t event) {
  master.half = Half();
  switch (event) {
    case I2CCON_SEN: return master.Start();
    case I2CCON_RSEN: return master.Restart();
    case I2CCON_PEN: return master.Stop();
    case I2CCON_RCEN: return master.Receive();
    default: return master.Ack(Con() & I2CCON_ACKDT);
  }
}

void ConWritten(uint32_t, uint32_t value, uint32_t old) {
  if ((value ^ old) & I2CCON_ON) {
    if (value & I2CCON_ON) PowerOn();
    else PowerOff();
  }
  if (!(value & I2CCON_ON)) return;
  uint32_t rising = value & ~old & I2CCON_MASTER_EVENTS;
  if (rising) {
    // One master event at a time: while one runs, the others cannot be set.
    uint32_t event = master.Busy() ? 0 : rising & (~rising + 1);
    ConClear(rising & ~event);
    if (event) BeginMasterEvent(event);
  }
  if ((value & ~old & I2CCON_SCLREL) && slave.Holding()) {
    if (slave.WantsByte()) slave.Supply((uint8_t)SfrStored(kTRN));
    slave.ReleaseScl();
  }
}

void StatWritten(uint32_t, uint32_t value, uint32_t old) {
  SfrStore(kSTAT, (old & ~kStatClearable) | (old & value & kStatClearable));
}

void TrnWritten(uint32_t, uint32_t value, uint32_t old) {
  if (!(Con() & I2CCON_ON)) return SfrStore(kTRN, value & 0xFFu);
  if (slave.WantsByte()) {
    SfrStore(kTRN, value & 0xFFu);
    Stat(I2CSTAT_TBF, 0);
    return slave.Supply((uint8_t)value);
  }
  if (master.Busy() || (Con() & I2CCON_MASTER_EVENTS)) {   // the bus is busy: the write is lost
    SfrStore(kTRN, old);
    return Stat(I2CSTAT_IWCOL, 0);
  }
  SfrStore(kTRN, value & 0xFFu);
  Stat(I2CSTAT_TBF, 0);
  if (!ownsBus) return;   // kept for the slave's next byte
  Stat(I2CSTAT_TRSTAT, 0);
  master.half = Half();
  master.Send((uint8_t)value);
}

// Reading I2C1RCV empties it.
uint32_t RcvRead(uint32_t, uint32_t stored) {
  Stat(0, I2CSTAT_RBF);
  return stored;
}

void RcvWritten(uint32_t addr, uint32_t, uint32_t old) { SfrStore(addr, old); }

void Masked(uint32_t addr, uint32_t value, uint32_t) {
  SfrStore(addr, value & (addr == kBRG ? 0xFFFu : 0x3FFu));
}

void I2c1Reset() {
  moduleLines.Detach();
  master.Abort();
  master.Unlisten();
  slave.Leave();
  ownsBus = false;
  slave.matched10 = slave.secondOf10 = false;
  SfrAttach(kI2c1, kCON, nullptr, ConWritten);
  SfrAttach(kI2c1, kSTAT, nullptr, StatWritten);
  SfrAttach(kI2c1, kADD, nullptr, Masked);
  SfrAttach(kI2c1, kMSK, nullptr, Masked);
  SfrAttach(kI2c1, kBRG, nullptr, Masked);
  SfrAttach(kI2c1, kTRN, nullptr, TrnWritten);
  SfrAttach(kI2c1, kRCV, RcvRead, RcvWritten);
}

}  // namespace

void I2c1WatchPower(I2c1PowerFn fn, void *ctx) {
  for (int i = 0; i < powerWatcherCount; i++)
    if (powerWatchers[i].fn == fn && powerWatchers[i].ctx == ctx) return;
  if (powerWatcherCount < kMaxPowerWatchers) powerWatchers[powerWatcherCount++] = {fn, ctx};
}

void I2c1UnwatchPower(I2c1PowerFn fn, void *ctx) {
  for (int i = 0; i < powerWatcherCount; i++)
    if (powerWatchers[i].fn == fn && powerWatchers[i].ctx == ctx) {
      powerWatchers[i] = powerWatchers[--powerWatcherCount];
      return;
    }
}
