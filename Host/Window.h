// The window front end (screen, PS/2 keyboard, sound). Started before the
// board is powered; false when this build or this display cannot show one.
#pragma once
#include "Board.h"

bool WindowStart(BoardOptions &opts);
void WindowStop(void);
