// The random generator behind RND, and RANDOMIZE, which seeds it.
// Modules: functions (RND) and commands (RANDOMIZE).
#include <cmath>
#include "OVBasic.h"
#include "Random.h"

static unsigned int RandState = 1;

int OVrand(void) {
  RandState = RandState * 1103515245u + 12345u;
  return (int)(RandState & OV_RAND_MAX);
}

void OVsrand(unsigned int seed) { RandState = seed; }

// RANDOMIZE n
void cmd_randomize(void) {
  double n = std::trunc((double)getnumber(cmdline));
  if (!(n >= 0)) error("Number out of bounds");
  // The board's float-to-int conversion saturates.
  OVsrand(n > 2147483647.0 ? 2147483647u : (unsigned int)n);
}
