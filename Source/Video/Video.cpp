// The frame buffer and its pixels, the video mode, and the line, box and
// circle primitives that the graphics statements draw with. The picture is
// sent by SPI2 and DMA on the board; here the monitor cable is told where
// the buffer is and shows it from there.
#include "Ondravel.h"
#include "Video/Video.h"
#include "Hal.h"
#include "Chip.h"

unsigned int *const VA = reinterpret_cast<unsigned int *>(DataRAM + RAM_VA_OFFSET);
int HRes = 480, VRes = 432, vga = 1;

volatile int VState, VCount;
const int VS[4] = {1, 2, 3, 0};
int VC[4];
unsigned int *VPtr;
unsigned int zero[3];

// The line interrupt and the DMA that feed SPI2 are the board's: off it the
// monitor cable shows VA directly, so Timer 3 is set up but not started (a
// 31.5 kHz interrupt would only cost the simulation time).
void initVideo(void) {
  CNCONSET = CNCON_ON;
  CNPUESET = 1u << 0;                 // CN0 is RC14
  TRISCSET = 1u << 14;
  LATDSET = 1u << 2;  TRISDCLR = 1u << 2;    // OC3 sync out, idle high
  LATGSET = 1u << 8;  TRISGCLR = 1u << 8;    // SPI2 data out
  TRISGSET = 1u << 9;                         // SS2 frame-sync in
  LATFSET = 1u << 1;  TRISFCLR = 1u << 1;    // VGA vertical sync, idle high
  vga = (PORTC >> 14) & 1;            // open (pulled up): VGA; tied low: composite
  if (vga) {
    HRes = 480; VRes = 432;
    VC[0] = 2; VC[1] = 58; VC[2] = 432; VC[3] = 33;
  } else {
    HRes = 304; VRes = 216;
    VC[0] = 3; VC[1] = 55; VC[2] = 216; VC[3] = 38;
  }
  SPI2CON = 0;
  SPI2BRG = vga ? 1 : 4;              // 20 MHz or 8 MHz pixel clock
  // framed master, 32-bit words, frame sync taken from SS2, active high
  SPI2CON = SPICON_FRMEN | SPICON_FRMSYNC | SPICON_FRMPOL | SPICON_ON | SPICON_MODE32 | SPICON_MSTEN;
  OC3RS = 0;
  OC3R = vga ? 300 : 374;             // the negative line sync pulse
  OC3CON = 0x800D;                    // on, Timer 3, continuous pulses
  T3CON = 0;                          // prescale 1:1
  PR3 = vga ? 2539 : 5119;            // 31.75 or 64 microsecond lines
  VState = 0;
  VCount = 1;
  VPtr = VA;
  IPC3CLR = 7u << IPC_PRIORITY_POS(VEC_T3);
  IPC3SET = 7u << IPC_PRIORITY_POS(VEC_T3);
  IFS0CLR = 1u << IRQ_T3;
  VideoSignalAttach(VA, HRes, VRes);
}

// One call per line, at the start of each Timer 3 period: the vertical
// state machine, the sync outputs and the next row for the SPI port. (The
// DMA channels that move the row are the board's; the row pointer is kept
// as they would take it.)
void T3Interrupt(void) {
  switch (VState) {
    case 0:                           // front porch
      VPtr = VA;
      break;
    case 1:                           // vertical sync
      if (!vga) OC3R = 4746;          // the broad pulse
      LATFCLR = 1u << 1;
      break;
    case 2:                           // back porch
      if (!vga) OC3R = 374;
      LATFSET = 1u << 1;
      break;
    default:                          // a picture line: a blank word, then the row
      SPI2BUF = 0;
      VPtr += VA_ROW_WORDS;
      break;
  }
  VCount = VCount - 1;
  if (VCount == 0) {
    VCount = VC[VState];
    VState = VS[VState];
  }
  IFS0CLR = 1u << IRQ_T3;
}

void plot(int x, int y, char b) {
  if (x < 0 || x >= HRes || y < 0 || y >= VRes) return;
  unsigned int bit = 0x80000000u >> (x & 31);
  unsigned int *w = &VA[y * VA_ROW_WORDS + x / 32];
  if (b) *w |= bit;
  else *w &= ~bit;
}

int pixel(int x, int y) {
  if (x < 0 || x >= HRes || y < 0 || y >= VRes) return 0;
  return (VA[y * VA_ROW_WORDS + x / 32] >> (31 - (x & 31))) & 1;
}

void OVcls(void) {
  for (int i = 0; i < VA_WORDS; i++) VA[i] = 0;
  OVPosX = OVPosY = OVCharPos = 0;
}

// Coordinates come from BASIC unbounded: work in 64 bits and hand plot only
// what fits in an int.
static void plot64(long long x, long long y, char b) {
  if (x < 0 || x >= HRes || y < 0 || y >= VRes) return;
  plot((int)x, (int)y, b);
}

// A drawing with huge coordinates can run for seconds; the board still
// gets its turns (its interrupts run on the chip too), so it can be switched
// off, and a Ctrl-C they bring in stops it.
static inline void DrawingTurn(unsigned long long n) {
  if ((n & 4095) == 0 && BoardDue) {
    BoardService();
    CheckAbort();
  }
}

static void hline(long long x1, long long x2, long long y, char b) {
  if (y < 0 || y >= VRes) return;
  if (x1 > x2) { long long t = x1; x1 = x2; x2 = t; }
  if (x1 < 0) x1 = 0;
  if (x2 >= HRes) x2 = HRes - 1;
  for (long long x = x1; x <= x2; x++) plot((int)x, (int)y, b);
}

// Bresenham along the major axis. Only the stretch whose major coordinate
// lies on the screen is walked: the minor coordinate at any step k is
// floor((2k*dminor + dmajor) / (2*dmajor)), the error term follows from it,
// so the pixels are exactly those of the full walk.
void OVline(int x1, int y1, int x2, int y2, int colour) {
  char b = (char)colour;
  long long dx = (long long)x2 - x1, dy = (long long)y2 - y1;
  int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  if (dx < 0) dx = -dx;
  if (dy < 0) dy = -dy;
  bool xmajor = dx >= dy;
  long long dmaj = xmajor ? dx : dy, dmin = xmajor ? dy : dx;
  long long maj0 = xmajor ? x1 : y1, min0 = xmajor ? y1 : x1;
  int smaj = xmajor ? sx : sy, smin = xmajor ? sy : sx;
  long long limit = xmajor ? HRes : VRes;
  // steps k in [0, dmaj] with 0 <= maj0 + smaj*k < limit
  long long kfirst = 0, klast = dmaj;
  if (smaj > 0) {
    if (maj0 < 0) kfirst = -maj0;
    if (limit - 1 - maj0 < klast) klast = limit - 1 - maj0;
  } else {
    if (maj0 >= limit) kfirst = maj0 - (limit - 1);
    if (maj0 < klast) klast = maj0;
  }
  if (kfirst > klast) return;
  __int128 s = dmaj ? ((__int128)2 * kfirst * dmin + dmaj) / (2 * (__int128)dmaj) : 0;
  long long mn = min0 + smin * (long long)s;
  __int128 e = 2 * (__int128)dmin - dmaj + 2 * (__int128)kfirst * dmin - 2 * (__int128)dmaj * s;
  long long mj = maj0 + smaj * kfirst;
  for (long long k = kfirst; k <= klast; k++) {
    if (xmajor) plot64(mj, mn, b);
    else plot64(mn, mj, b);
    if (e >= 0) {
      mn += smin;
      e += 2 * (dmin - dmaj);
    } else {
      e += 2 * dmin;
    }
    mj += smaj;
  }
}

void OVbox(int x1, int y1, int x2, int y2, int fill, int colour) {
  if (!fill) {
    OVline(x1, y1, x2, y1, colour);
    OVline(x1, y2, x2, y2, colour);
    OVline(x1, y1, x1, y2, colour);
    OVline(x2, y1, x2, y2, colour);
    return;
  }
  long long top = y1 < y2 ? y1 : y2, bottom = y1 < y2 ? y2 : y1;
  if (top < 0) top = 0;
  if (bottom >= VRes) bottom = VRes - 1;
  for (long long y = top; y <= bottom; y++) hline(x1, x2, y, (char)colour);
}

void OVCircle(int x, int y, int radius, int fill, int colour) {
  char c = (char)colour;
  long long a = 0, b = radius, P = 1 - (long long)radius;
  unsigned long long n = 0;
  do {
    if (fill) {
      hline(x - a, x + a, y + b, c);
      hline(x - a, x + a, y - b, c);
      hline(x - b, x + b, y + a, c);
      hline(x - b, x + b, y - a, c);
    } else {
      plot64(x + a, y + b, c);
      plot64(x + b, y + a, c);
      plot64(x - a, y + b, c);
      plot64(x - b, y + a, c);
      plot64(x + b, y - a, c);
      plot64(x + a, y - b, c);
      plot64(x - a, y - b, c);
      plot64(x - b, y - a, c);
    }
    if (P < 0) {
      P += 2 * a + 3;
      a++;
    } else {
      P += 2 * a - 2 * b + 5;
      a++;
      b--;
    }
    DrawingTurn(++n);
  } while (a <= b);
}
