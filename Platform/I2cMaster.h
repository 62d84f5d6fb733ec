// A master's side of the I2C bus, one operation at a time: start, repeated
// start, stop, a byte sent (eight bits and the acknowledge read back), a
// byte received (eight bits), an acknowledge bit sent. Each SCL half period
// is `half` board counts, set by the owner before an operation. SDA changes
// a data hold time after SCL falls; a released SCL that stays low (a
// device stretching the clock) is waited for, and the high half period is
// counted from when it rises. A bit sent as 1 that reads back 0, a start on
// a bus that is not idle, a line that will not rise for a repeated start or
// a stop, or another master's start or stop in the middle of a byte is a
// collision: the master lets go of both lines and the operation ends with
// it. The owner hears the end of each operation in Done.
#pragma once
#include <cstdint>
#include "I2cBus.h"

struct I2cResult {
  bool collision = false;
  bool ack = false;     // a byte sent: the device acknowledged it
  uint8_t byte = 0;     // a byte received
};

class I2cMaster : public I2cListener {
 public:
  enum Op { IDLE, START, RESTART, STOP, SEND, RECEIVE, ACK };
  explicit I2cMaster(I2cLines &l) : lines(l) {}
  ~I2cMaster() override;
  uint64_t half = 400;   // 100 kHz on the board's 12.5 ns counts
  void Start();
  void Restart();
  void Stop();
  void Send(uint8_t byte);
  void Receive();
  void Ack(bool nack);   // nack: let SDA go high for the acknowledge clock
  void Abort();          // end the operation now, letting go of both lines; no Done
  bool Busy() const { return op != IDLE; }
  Op Current() const { return op; }

 protected:
  virtual void Done(Op op, const I2cResult &r) = 0;
  void BusStart() override;   // an owner that listens too calls these first
  void BusStop() override;

 private:
  void SclRose() override;
  void Begin(Op o, int bits, uint32_t out);
  void Step();
  void Later(uint64_t delay, int nextPhase);
  void Finish(bool collision);
  static void Event(void *ctx);

  I2cLines &lines;
  Op op = IDLE;
  int phase = 0;
  int bit = 0, bitCount = 0;
  uint32_t out = 0;      // the bits to put on SDA, first one highest
  uint32_t in = 0;       // the bits read back
  bool arbitrate = false;
  bool waitHigh = false;
  uint64_t lowSince = 0; // when SCL last went low under this master
};
