// Each operation is a short run of phases, one clock event apart; a phase
// that releases SCL waits for the line to rise before the next one runs.
#include "I2cMaster.h"
#include "Board.h"
#include "Clock.h"

I2cMaster::~I2cMaster() { ClockCancel(Event, this); }

void I2cMaster::Event(void *ctx) { static_cast<I2cMaster *>(ctx)->Step(); }

void I2cMaster::Later(uint64_t delay, int nextPhase) {
  phase = nextPhase;
  ClockSchedule(Event, this, BoardNow() + delay);
}

void I2cMaster::Begin(Op o, int bits, uint32_t o_bits) {
  Listen();
  op = o;
  phase = 0;
  bit = 0;
  bitCount = bits;
  out = o_bits;
  in = 0;
  arbitrate = o == SEND;
  waitHigh = false;
  lowSince = BoardNow();
  Step();
}

void I2cMaster::Start() { Begin(START, 0, 0); }
void I2cMaster::Restart() { Begin(RESTART, 0, 0); }
void I2cMaster::Stop() { Begin(STOP, 0, 0); }
void I2cMaster::Send(uint8_t byte) { Begin(SEND, 9, (uint32_t)byte << 1 | 1); }
void I2cMaster::Receive() { Begin(RECEIVE, 8, 0xFF); }
void I2cMaster::Ack(bool nack) { Begin(ACK, 1, nack ? 1 : 0); }

void I2cMaster::SclRose() {
  if (!waitHigh) return;
  waitHigh = false;
  Step();
}

// Bytes change SDA only while SCL is low: a start or stop during one is
// another master's.
void I2cMaster::BusStart() {
  if (op == SEND || op == RECEIVE || op == ACK) Finish(true);
}

void I2cMaster::BusStop() { BusStart(); }

void I2cMaster::Abort() {
  ClockCancel(Event, this);
  op = IDLE;
  waitHigh = false;
  lines.Release();
}

void I2cMaster::Finish(bool collision) {
  Op done = op;
  ClockCancel(Event, this);
  op = IDLE;
  waitHigh = false;
  if (collision) lines.Release();
  I2cResult r;
  r.collision = collision;
  r.ack = !(in & 1);
  r.byte = (uint8_t)in;
  Done(done, r);
}

void I2cMaster::Step() {
  uint64_t now = BoardNow();
  uint64_t hold = I2cHold(half);
  // The end of the low half period that began when SCL last fell.
  uint64_t lowLeft = lowSince + half > now ? lowSince + half - now : 0;
  switch (op) {
    case IDLE:
      return;
    case START:
      // The lines are sampled a clock after the start is asked for, so even
      // a collision ends the operation after the request, never within it.
      if (phase == 0) return Later(1, 1);
      if (phase == 1) {
        if (!I2cSda() || !I2cScl()) return Finish(true);
        lines.Sda(0);
        return Later(half, 2);
      }
      lines.Scl(0);
      lowSince = now;
      return Finish(false);
    case RESTART:
    case STOP:
      switch (phase) {
        case 0: return Later(hold, 1);
        case 1:
          lines.Sda(op == STOP ? 0 : 1);
          return Later(lowLeft, 2);
        case 2:
          phase = 3;
          waitHigh = true;
          lines.Scl(1);
          return;
        case 3: return Later(half, 4);
        case 4:
          if (op == STOP) {
            lines.Sda(1);
            return Later(half, 5);
          }
          if (!I2cSda()) return Finish(true);
          lines.Sda(0);
          return Later(half, 5);
        default:
          if (op == STOP) return Finish(!I2cSda());
          lines.Scl(0);
          lowSince = now;
          return Finish(false);
      }
    default:   // SEND, RECEIVE, ACK: bit by bit
      switch (phase) {
        case 0: return Later(hold, 1);
        case 1:
          lines.Sda(out >> (bitCount - 1 - bit) & 1);
          return Later(lowLeft, 2);
        case 2:
          phase = 3;
          waitHigh = true;
          lines.Scl(1);
          return;
        case 3: {
          int sent = out >> (bitCount - 1 - bit) & 1, read = I2cSda();
          // Only the eight bits of a byte sent are arbitrated: the ninth is the device's.
          if (arbitrate && bit < 8 && sent && !read) return Finish(true);
          in = in << 1 | (uint32_t)read;
          return Later(half, 4);
        }
        default:
          lines.Scl(0);
          lowSince = now;
          if (++bit < bitCount) return Later(hold, 1);
          return Finish(false);
      }
  }
}
