// The window's sound: SDL's audio device, fed by the speaker. Opened on the
// window's thread once SDL is up, and only with a real-time clock and
// without --mute. No device (none on the PC, or none SDL can open) is not
// an error: the window is silent.
#pragma once

void WindowAudioOpen(void);
void WindowAudioClose(void);   // after switch-off
