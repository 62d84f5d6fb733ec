// The state of the pins as the window's pin panel shows it, and the
// panel's clicks. The firmware thread copies each pin's level and
// direction into the panel every 10 ms of machine time; the window thread
// reads the copy and queues clicks, which take effect at the next copy: a
// click on an input pin sets its source (PinSignalSet) to the opposite of
// its level. What a pin is for is read from the chip, as a probe would see
// it: an input, an analog input, a push-pull or open-drain output, or an
// input whose edge interrupt is on (frequency, period, counting).
#pragma once

enum class PinMode { In, Analog, Out, OpenDrain, Edge };

struct PanelPin {
  PinMode mode;
  int level;   // pin 0: its input, RC13
};

void PinPanelAttach(void);          // before BoardRun, for that run
PanelPin PinPanelRead(int pin);     // any thread
void PinPanelClick(int pin);        // any thread
const char *PinModeLabel(PinMode mode);   // "IN", "AN", "OUT", "OC", "CNT"
