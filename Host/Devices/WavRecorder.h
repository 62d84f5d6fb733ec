// --record FILE.wav: the sound output over machine time, from power-up to
// switch-off, as a 16-bit mono 48 kHz WAV. While OC2 plays, high is +A and
// low is -A, each sample taken at its own instant; while silent, 0. It is
// the raw waveform, without smoothing, so that a tool can measure it, and
// machine time is its clock, so a --fast run records the program's exact
// sound in less time. It is written on the firmware thread at each change
// of the sound and at switch-off; nothing runs in between.
#pragma once
#include <string>

// Before power-up: false, with the reason, when the file cannot be written.
bool WavRecorderStart(const std::string &path, std::string &why);
// After switch-off: completes the file; false when it could not all be written.
bool WavRecorderFinish(void);
