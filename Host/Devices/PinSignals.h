// What the PC wires to the board's pins from outside: for each pin one
// source (a level, a voltage, nothing, or a square-wave generator) on the
// line that carries the pin's input (RC13 for pin 0), set at power-up by
// --pin, changed over machine time by a --stimulus script, or by a click on
// the window's pin panel. Generator edges and script changes happen at
// their exact board times; a reset of the chip does not touch them.
#pragma once
#include <vector>
#include "PinValues.h"

// Before BoardRun: what holds from power-up, and the script. Both last
// until switch-off.
void PinSignalsAttach(const std::vector<PinSetting> &atPowerUp, const std::vector<StimulusLine> &script);
// On the firmware thread, while the board runs: pin n's source from now on.
void PinSignalSet(int pin, const PinValue &value);
