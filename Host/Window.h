// The window front end (screen, PS/2 keyboard, sound). Started before the
// board is powered; false, with the reason in `why`, when this build or this
// display cannot show one. `sound`: play the sound output through the PC's
// audio (silently nothing where there is no audio device).
#pragma once
#include <string>
#include "Board.h"

bool WindowStart(BoardOptions &opts, bool sound, std::string &why);
void WindowStop(void);
