// Jumpers between pins (--wire A-B): what holds pin A's line (the board's
// output, an outside source, a pull-up) arrives on pin B's input line;
// when nothing holds A, the wire holds nothing on B. One way only, so a
// program can loop SPI back to itself or raise its own pin interrupt.
#pragma once
#include <string>
#include <vector>

struct Wire {
  int from, to;
};

// False with the reason if the wires would make a loop, which one-way
// jumpers cannot settle.
bool WiresCheck(const std::vector<Wire> &wires, std::string &error);
// Before BoardRun, wires that passed the check.
void WiresAttach(const std::vector<Wire> &wires);
