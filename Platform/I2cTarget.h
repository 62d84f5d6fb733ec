// A device's side of the I2C bus (the slave): it follows the master's
// clock, shifts in the bytes written to it, acknowledges them on the ninth
// clock, puts the bytes it is asked for on SDA, and may hold SCL low
// between bytes (clock stretching) until it is ready. What the bytes mean
// is the owner's: it answers the first byte after each start (its address
// and the direction), each byte written, and each byte to send.
// SDA is changed a data hold time after SCL falls, never on an SCL edge.
#pragma once
#include <cstdint>
#include "I2cBus.h"

class I2cTarget : public I2cListener {
 public:
  enum Answer { NACK, RECEIVE, TRANSMIT };
  explicit I2cTarget(I2cLines &l) : lines(l) {}
  ~I2cTarget() override;
  void Join() { Listen(); }   // on the bus, idle until the next start
  void Leave();               // off the bus: lets go of both lines
  void Idle();                // forget the transfer under way: lines released
  void HoldScl();             // stretch the clock from now on
  void ReleaseScl();
  // The byte to send next, when NextByte had none: put it on SDA at once
  // (the clock is held, so nothing is missed).
  void Supply(uint8_t byte);
  bool Holding() const { return holding; }
  bool Transmitting() const { return state == SENDING; }
  bool WantsByte() const { return state == SENDING && needByte; }

 protected:
  // At the eighth clock of the first byte after a start: NACK ignores the
  // rest of the transfer; otherwise the byte is acknowledged and the
  // device receives or transmits what follows.
  virtual Answer Address(uint8_t byte) = 0;
  // A byte received after the first: acknowledge it, or not and leave the
  // rest of the transfer alone.
  virtual bool Written(uint8_t) { return false; }
  virtual int NextByte() { return 0xFF; }           // the byte to send; -1: none yet, hold SCL until Supply
  // After the ninth clock of each byte acknowledged (`first`: the byte
  // after the start), or of a byte sent (`acked`: the master wants more).
  virtual void ByteEnd(bool /*first*/, bool /*acked*/) {}
  virtual void Started() {}   // a start or repeated start: the transfer begins again
  virtual void Stopped() {}

 private:
  void BusStart() override;
  void BusStop() override;
  void SclRose() override;
  void SclFell() override;
  void SdaAfterHold(int level);
  void Load(uint8_t byte);
  static void SdaEvent(void *ctx);

  enum State { OFF, FIRST, RECEIVING, SENDING };
  I2cLines &lines;
  State state = OFF;
  int bits = 0;
  uint8_t shift = 0, tx = 0;
  bool ackClock = false;      // the ninth clock of a byte is on
  bool acking = false;        // ... and this device pulls SDA low for it
  bool turnToSend = false;    // after this acknowledge the device transmits
  bool masterAck = false;
  bool needByte = false;
  bool holding = false;
  int sdaLater = 1;
  int sdaOut = 1;             // what this device drives on SDA
  uint64_t lastFall = 0;
};
