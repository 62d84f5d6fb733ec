// The I2C bus on the chip's SDA1 (RD9) and SCL1 (RD10) pins, as every party
// on it sees it: the chip's I2C1 module and the devices wired to the pins.
// Each party holds both lines through its own open-drain drivers (it pulls
// a line low or lets it go; the lines are wired-AND, as Ports makes them).
// A listener hears the bus in order: starts and stops (an SDA edge while
// SCL is high) and each SCL edge, with the levels already updated. All on
// the firmware thread, at the board's time of the edge. Nothing listens,
// and nothing is watched, while no party is on the bus.
#pragma once
#include "Ports.h"

#define I2C_PORT    PORT_D
#define I2C_SDA_BIT 9
#define I2C_SCL_BIT 10

// One party's hold on the two lines. Chip modules take the pins from their port.
struct I2cLines {
  PinDriver sda, scl;
  I2cLines(const char *sdaName, const char *sclName, bool chipModule = false)
      : sda(sdaName, I2C_PORT, I2C_SDA_BIT, chipModule), scl(sclName, I2C_PORT, I2C_SCL_BIT, chipModule) {}
  void Sda(int level);   // 0 pulls the line low, 1 lets it go
  void Scl(int level);
  void Release();        // let go of both (a chip module keeps its pins)
  void Detach();         // give both pins back
};

class I2cListener {
 public:
  virtual ~I2cListener();
  void Listen();     // from now on hear the bus (once)
  void Unlisten();
  bool Listening() const { return listening; }
  virtual void BusStart() {}   // a start or repeated start, by anyone
  virtual void BusStop() {}
  virtual void SclRose() {}
  virtual void SclFell() {}
 private:
  bool listening = false;
};

int I2cSda(void);        // the levels as the listeners were last told them
int I2cScl(void);
bool I2cBusBusy(void);   // a start has been seen and no stop since
uint64_t I2cLastEdge(void);   // the board time of the last edge on either line

// Bus timing shared by the parties: what a driver waits after SCL falls
// before it changes SDA (data hold), so that no SDA edge coincides with
// an SCL edge.
uint64_t I2cHold(uint64_t half);
