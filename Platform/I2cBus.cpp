// One pin watcher for the whole bus, taken while anyone listens: it keeps
// the two levels and the busy state, and tells each listener in turn.
#include "I2cBus.h"
#include <cstdio>
#include <cstdlib>
#include "Board.h"

namespace {

constexpr int kMaxListeners = 16;
I2cListener *listeners[kMaxListeners];
int count;
int sda = 1, scl = 1;
bool busy;
uint64_t lastEdge;

void Watch(void *, int port, int bit, int level) {
  if (port != I2C_PORT || (bit != I2C_SDA_BIT && bit != I2C_SCL_BIT)) return;
  // A listener may leave while it is told: tell the ones there at the edge.
  I2cListener *told[kMaxListeners];
  int n = count;
  for (int i = 0; i < n; i++) told[i] = listeners[i];
  if (bit == I2C_SDA_BIT) {
    if (sda == level) return;
    sda = level;
    lastEdge = BoardNow();
    if (!scl) return;
    busy = !level;
    for (int i = 0; i < n; i++)
      if (told[i]->Listening()) level ? told[i]->BusStop() : told[i]->BusStart();
    return;
  }
  if (scl == level) return;
  scl = level;
  lastEdge = BoardNow();
  for (int i = 0; i < n; i++)
    if (told[i]->Listening()) level ? told[i]->SclRose() : told[i]->SclFell();
}

}  // namespace

void I2cLines::Sda(int level) { PinDrive(sda, level ? PIN_FLOAT : 0); }
void I2cLines::Scl(int level) { PinDrive(scl, level ? PIN_FLOAT : 0); }

void I2cLines::Release() {
  if (sda.attached) Sda(1);
  if (scl.attached) Scl(1);
}

void I2cLines::Detach() {
  PinDetach(sda);
  PinDetach(scl);
}

I2cListener::~I2cListener() { Unlisten(); }

void I2cListener::Listen() {
  if (listening) return;
  if (count == kMaxListeners) {
    fprintf(stderr, "ondravel: too many parties on the I2C bus\n");
    abort();
  }
  if (count == 0) {
    sda = PinLevel(I2C_PORT, I2C_SDA_BIT);
    scl = PinLevel(I2C_PORT, I2C_SCL_BIT);
    busy = false;
    PinWatch(Watch, nullptr);
  }
  listeners[count++] = this;
  listening = true;
}

void I2cListener::Unlisten() {
  if (!listening) return;
  listening = false;
  for (int i = 0; i < count; i++)
    if (listeners[i] == this) {
      for (int j = i; j + 1 < count; j++) listeners[j] = listeners[j + 1];
      count--;
      break;
    }
  if (count == 0) PinUnwatch(Watch, nullptr);
}

int I2cSda(void) { return sda; }
int I2cScl(void) { return scl; }
bool I2cBusBusy(void) { return busy; }
uint64_t I2cLastEdge(void) { return lastEdge; }

// 300 ns, as the bus's data hold time, but never more than half the half period.
uint64_t I2cHold(uint64_t half) { return half / 2 < 24 ? half / 2 : 24; }
