// The copy is a few atomic words: the window never waits for the firmware.
#include "PinPanel.h"
#include <atomic>
#include <mutex>
#include <vector>
#include "Board.h"
#include "Chip.h"
#include "Clock.h"
#include "Connector.h"
#include "PinSignals.h"
#include "Ports.h"
#include "RegisterBus.h"

namespace {

constexpr uint64_t kCopyEvery = 10 * COUNTS_PER_MS;
const Peripheral kPanel{"the pin panel", nullptr, nullptr};   // idle policy only: a click wakes the board

// Copy stores each element on the firmware thread and PinPanelRead loads it on whichever thread
// asks. Mode and level are separate atomics, so one read can pair a new mode with the previous
// level.
std::atomic<int> modes[CONNECTOR_PINS], levels[CONNECTOR_PINS];
std::mutex clickLock;
std::vector<int> clicks;
bool attached;

constexpr uint32_t kTris[PORT_COUNT] = {TRISB.addr, TRISC.addr, TRISD.addr, TRISE.addr, TRISF.addr, TRISG.addr};
constexpr uint32_t kOdc[PORT_COUNT] = {ODCB.addr, ODCC.addr, ODCD.addr, ODCE.addr, ODCF.addr, ODCG.addr};
constexpr int kFirstEdgePin = 11;
constexpr int kEdgeIrq[4] = {IRQ_INT1, IRQ_INT2, IRQ_INT3, IRQ_INT4};

// The order of the tests decides the answer: a clear TRIS bit makes the pin an output before its
// analog or interrupt bits are looked at. Pin 0 returns before kConnector is indexed.
PinMode Mode(int pin) {
  if (pin == 0) return PinMode::In;
  ConnectorPin c = kConnector[pin];
  uint32_t m = 1u << c.bit;
  if (!(SfrStored(kTris[c.port]) & m)) return SfrStored(kOdc[c.port]) & m ? PinMode::OpenDrain : PinMode::Out;
  if (pin <= CONNECTOR_ANALOG_PINS && !(SfrStored(AD1PCFG.addr) & m)) return PinMode::Analog;
  // Pins 11 to 14 pair with INT1 to INT4: pin 13 gives index 2, so IRQ_INT3's enable bit.
  if (pin >= kFirstEdgePin && pin < kFirstEdgePin + 4 && (SfrStored(IEC0.addr) >> kEdgeIrq[pin - kFirstEdgePin] & 1))
    return PinMode::Edge;
  return PinMode::In;
}

void Copy(void *) {
  std::vector<int> now;
  {
    std::lock_guard<std::mutex> lock(clickLock);
    // Swapping empties the queue while holding the lock only briefly; the clicks are then applied
    // without it.
    now.swap(clicks);
  }
  for (int pin : now) {
    PinMode m = Mode(pin);
    if (m == PinMode::Out || m == PinMode::OpenDrain) continue;   // the board drives it
    ConnectorPin in = ConnectorIn(pin);
    PinValue v;
    v.kind = PinLevel(in.port, in.bit) ? PinValue::Low : PinValue::High;
    PinSignalSet(pin, v);
  }
  // Clicks come first, so this pass already reads the pins with their new sources.
  for (int pin = 0; pin < CONNECTOR_PINS; pin++) {
    ConnectorPin in = ConnectorIn(pin);
    modes[pin] = (int)Mode(pin);
    levels[pin] = PinLevel(in.port, in.bit);
  }
  ClockSchedule(Copy, nullptr, BoardNow() + kCopyEvery, &kPanel);
}

void PowerUp() {
  if (attached) Copy(nullptr);
}

void SwitchOff() { attached = false; }

}  // namespace

void PinPanelAttach(void) {
  attached = true;
  BoardAtPowerUp(PowerUp);
  BoardAtSwitchOff(SwitchOff);
}

PanelPin PinPanelRead(int pin) { return {(PinMode)modes[pin].load(), levels[pin].load()}; }

void PinPanelClick(int pin) {
  if (pin < 0 || pin >= CONNECTOR_PINS) return;
  {
    std::lock_guard<std::mutex> lock(clickLock);
    // Clicks beyond 64 are dropped until the next copy empties the queue.
    if (clicks.size() < 64) clicks.push_back(pin);
  }
  BoardWake();
}

const char *PinModeLabel(PinMode mode) {
  // The labels stand in PinMode's order, because the enum value is the index.
  static const char *const kLabels[] = {"IN", "AN", "OUT", "OC", "CNT"};
  return kLabels[(int)mode];
}
