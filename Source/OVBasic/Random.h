// The board's C library random generator, reproduced bit for bit so that
// RND gives the same sequence after RANDOMIZE n here as on the board:
// state = state * 1103515245 + 12345 (mod 2^32), value = state AND 2^31-1.
// Named apart from the host's rand/srand, which differ.
// Module: functions.
#pragma once

#define OV_RAND_MAX 0x7FFFFFFF

int OVrand(void);               // next value, 0 to OV_RAND_MAX
void OVsrand(unsigned int seed); // as srand: the power-up state is seed 1
