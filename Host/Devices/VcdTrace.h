// The trace (--trace FILE.vcd): the board's signals over machine time as a
// Value Change Dump with a 1 ns timescale, the format GTKWave opens and
// sigrok and PulseView decode. The trace watches the connector itself:
// pin0 to pin20 are the pins' levels (pin0 is RF0, what the board drives;
// pin0_in is RC13, its input), pin1_v to pin10_v the voltages on the analog
// pins as real values.
//
// Adding a signal of your own (a device's line, the sound output, a bus):
//   int sig = VcdAddWire("oc2");   // before BoardRun: the header names every signal
//   VcdWire(sig, level);           // on the firmware thread, at each change
// A wire's level is 0 or 1, or PIN_FLOAT for a line nobody holds (z).
// VcdAddReal and VcdReal are the same for a real value. Changes are stamped
// with the board's time (BoardNow), a value that does not change is not
// written, and adding a name again gives the same signal. With no trace
// open the calls cost a test each, so a device may call them always.
#pragma once
#include <string>

// Before BoardRun and before the devices are attached (the trace ends at
// switch-off before they let go of their lines); false with a one-line
// reason when the file cannot be made. The header is written at power-up
// with what the lines hold then, time 0 being the first power-up.
bool VcdOpen(const std::string &path, std::string &error);
// Ends the trace (switch-off does it by itself); true when the whole trace
// reached the file, or there was none.
bool VcdClose(void);

int VcdAddWire(const char *name);
int VcdAddReal(const char *name);
void VcdWire(int signal, int level);
void VcdReal(int signal, double value);
