// What the platform's own parts share and the firmware never sees: the
// board's current time, the signals that unwind the firmware at a reset or
// a switch-off, and the options the board was powered with.
#pragma once
#include <cstdint>
#include "Board.h"

extern uint64_t g_board_now;
extern BoardOptions g_board_options;

struct BoardResetSignal {        // BoardRun runs the firmware again
  bool pin = false;              // the reset pin, not the software reset
};
struct BoardSwitchOffSignal {};  // the machine is switched off: BoardRun returns

void BoardCheckStop(void);         // throws BoardSwitchOffSignal once switched off
void BoardInputArrived(void);      // bytes from the host reached the firmware
uint64_t PeripheralClockCounts(void);   // one peripheral bus clock in board counts (OSCCON's divider)
// The card socket's detect switch (RD4): the card folder says whether it holds a card.
void BoardCardDetect(bool cardIn);
