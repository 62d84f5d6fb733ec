// Each wire is one outside driver on its B line, following PinHeld of its
// A line through the held watch, so a change of what holds A, not only of
// its level, reaches B at the same board time.
#include "Wires.h"
#include <cstdio>
#include <memory>
#include "Board.h"
#include "Connector.h"
#include "Ports.h"

namespace {

struct Jumper {
  char name[32];
  ConnectorPin from;
  PinDriver driver;
  Jumper(const Wire &w) : from(ConnectorOut(w.from)), driver(name, ConnectorIn(w.to).port, ConnectorIn(w.to).bit) {
    snprintf(name, sizeof name, "the wire from pin %d to pin %d", w.from, w.to);
  }
};

std::vector<std::unique_ptr<Jumper>> jumpers;
std::vector<Wire> wired;

void Held(void *, int port, int bit, int held) {
  for (auto &j : jumpers)
    if (j->from.port == port && j->from.bit == bit) PinDrive(j->driver, held);
}

void PowerUp() {
  if (wired.empty() || !jumpers.empty()) return;
  for (const Wire &w : wired) jumpers.push_back(std::make_unique<Jumper>(w));
  PinWatchHeld(Held, nullptr);
  for (auto &j : jumpers) PinDrive(j->driver, PinHeld(j->from.port, j->from.bit));
}

void SwitchOff() {
  PinUnwatchHeld(Held, nullptr);
  jumpers.clear();   // their drivers let go
  wired.clear();
}

int Line(ConnectorPin p) { return p.port * 16 + p.bit; }

// Whether following the wires on from `line` comes back to `start`. (Pin
// 0's output and input are two lines, so a wire to it goes no further.)
bool Reaches(const std::vector<Wire> &wires, int line, int start, size_t depth) {
  if (depth > wires.size()) return false;
  for (const Wire &w : wires) {
    if (Line(ConnectorOut(w.from)) != line) continue;
    int next = Line(ConnectorIn(w.to));
    if (next == start || Reaches(wires, next, start, depth + 1)) return true;
  }
  return false;
}

}  // namespace

bool WiresCheck(const std::vector<Wire> &wires, std::string &error) {
  for (const Wire &w : wires)
    if (Reaches(wires, Line(ConnectorIn(w.to)), Line(ConnectorOut(w.from)), 0)) {
      error = "the wire " + std::to_string(w.from) + "-" + std::to_string(w.to) + " closes a loop of wires";
      return false;
    }
  return true;
}

void WiresAttach(const std::vector<Wire> &wires) {
  wired = wires;
  BoardAtPowerUp(PowerUp);
  BoardAtSwitchOff(SwitchOff);
}
