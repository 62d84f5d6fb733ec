// Bits are read as SCL rises and changed after SCL falls; the ninth clock
// of each byte carries the acknowledge of whoever received it.
#include "I2cTarget.h"
#include "Board.h"
#include "Clock.h"

namespace {
constexpr uint64_t kHold = 24;   // 300 ns after SCL falls
}

I2cTarget::~I2cTarget() { ClockCancel(SdaEvent, this); }

void I2cTarget::SdaEvent(void *ctx) {
  I2cTarget &t = *static_cast<I2cTarget *>(ctx);
  t.sdaOut = t.sdaLater;
  t.lines.Sda(t.sdaOut);
}

void I2cTarget::SdaAfterHold(int level) {
  sdaLater = level;
  uint64_t at = lastFall + kHold, now = BoardNow();
  if (at > now) return ClockSchedule(SdaEvent, this, at);
  ClockCancel(SdaEvent, this);   // SCL has been low long enough (held): at once
  SdaEvent(this);
}

void I2cTarget::Idle() {
  ClockCancel(SdaEvent, this);
  state = OFF;
  ackClock = acking = turnToSend = needByte = false;
  // Only what this device holds: a chip module's master shares its lines.
  if (!sdaOut) {
    sdaOut = 1;
    lines.Sda(1);
  }
  ReleaseScl();
}

void I2cTarget::Leave() {
  Idle();
  Unlisten();
}

void I2cTarget::HoldScl() {
  holding = true;
  lines.Scl(0);
}

void I2cTarget::ReleaseScl() {
  if (!holding) return;
  holding = false;
  lines.Scl(1);
}

void I2cTarget::Load(uint8_t byte) {
  tx = byte;
  bits = 0;
  needByte = false;
  SdaAfterHold(tx >> 7 & 1);
}

void I2cTarget::Supply(uint8_t byte) {
  if (WantsByte()) Load(byte);
}

void I2cTarget::BusStart() {
  Idle();
  state = FIRST;
  bits = 0;
  shift = 0;
  Started();
}

void I2cTarget::BusStop() {
  Idle();
  Stopped();
}

void I2cTarget::SclRose() {
  if (state == OFF) return;
  if (ackClock) {
    if (state == SENDING) masterAck = !I2cSda();
    return;
  }
  if (state == SENDING) return;
  shift = (uint8_t)(shift << 1 | I2cSda());
  bits++;
}

void I2cTarget::SclFell() {
  if (state == OFF) return;
  lastFall = BoardNow();
  if (!ackClock) {
    if (state == SENDING) {
      if (++bits < 8) return SdaAfterHold(tx >> (7 - bits) & 1);
      SdaAfterHold(1);   // the master's acknowledge
      ackClock = true;
      masterAck = false;
      return;
    }
    if (bits < 8) return;
    if (state == FIRST) {
      Answer a = Address(shift);
      if (a == NACK) {
        state = OFF;
        return;
      }
      turnToSend = a == TRANSMIT;
      acking = true;
    } else if (!(acking = Written(shift))) {
      state = OFF;   // not acknowledged: the rest of the transfer is not for this device
      return;
    }
    SdaAfterHold(0);
    ackClock = true;
    return;
  }
  // The ninth clock is over.
  ackClock = false;
  bits = 0;
  shift = 0;
  if (state == SENDING) {
    ByteEnd(false, masterAck);
    if (!masterAck) {
      state = OFF;   // the master wants no more: wait for its stop or start
      return;
    }
  } else {
    bool first = state == FIRST;
    acking = false;
    SdaAfterHold(1);
    state = turnToSend ? SENDING : RECEIVING;
    ByteEnd(first, true);
    if (!turnToSend) return;
    turnToSend = false;
  }
  int b = NextByte();
  if (b >= 0) return Load((uint8_t)b);
  needByte = true;
  HoldScl();
}
