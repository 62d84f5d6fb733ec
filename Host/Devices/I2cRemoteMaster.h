// A remote master on the I2C bus (--i2c-master FILE), for the board's
// slave mode: a script of timed transfers, one a line,
//   TIME write ADDR BYTE...     TIME read ADDR COUNT
// TIME from power-up (250ms, 1.5s, 20us) or after the line before (+250ms),
// ADDR a 7-bit address, bytes and counts in decimal or 0x hex, # a comment.
// Each transfer waits for a free bus, runs at 100 kHz (held as long as the
// slave stretches the clock, retried after a lost arbitration) and ends
// with a stop; a transfer due while another runs follows it. Each outcome
// is one line on stderr:
//   i2c-master: write 0x42: 3 bytes      i2c-master: read 0x42: 01 02 03
//   i2c-master: write 0x42: NACK         (the address not acknowledged)
//   i2c-master: write 0x42: NACK after 2 bytes
// and a transfer still held by the clock at switch-off:
//   i2c-master: write 0x42: held after 256 bytes
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "I2cMaster.h"

struct I2cTransfer {
  uint64_t at;                  // board counts from power-up
  bool read;
  int address;
  std::vector<uint8_t> bytes;   // a write's
  int count;                    // a read's
};

bool ParseI2cScript(const std::string &text, const std::string &name, std::vector<I2cTransfer> &out,
                    std::string &error);

struct I2cRemoteLines {
  I2cLines ownLines{"the remote I2C master (SDA)", "the remote I2C master (SCL)"};
};

class I2cRemoteMaster : private I2cRemoteLines, public I2cMaster {
 public:
  explicit I2cRemoteMaster(std::vector<I2cTransfer> script);
  ~I2cRemoteMaster() override;
  void Attach();        // on the bus; the script runs from each power-up
  void PowerUp();
  void SwitchedOff();   // reports a transfer still under way
  std::vector<std::string> outcomes;   // every line reported
  bool echo = true;                    // ... and written to stderr

 private:
  void Done(Op op, const I2cResult &r) override;
  void BusStop() override;
  void Due();
  void Begin();
  void Report(const std::string &what);
  static void DueEvent(void *ctx);
  static void FreeEvent(void *ctx);

  enum Stage { ADDRESS, WRITING, READING, ACKING, STOPPING };
  std::vector<I2cTransfer> script;
  uint64_t poweredAt = 0;
  size_t next = 0;           // the first transfer not yet due
  size_t pending = 0;        // transfers due and not yet run
  const I2cTransfer *current = nullptr;
  Stage stage = ADDRESS;
  size_t done = 0;           // bytes of the current transfer sent or received
  std::vector<uint8_t> got;
  std::string outcome;
  bool waitingForBus = false;
  bool attached = false;
};
