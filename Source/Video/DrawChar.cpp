// Text on the screen: the font, character cells, the console's screen leg
// with wrap and scroll, and the text cursor.
#include <climits>
#include <cstring>
#include "Ondravel.h"
#include "Video/Video.h"

int OVPosX, OVPosY, OVCharPos;

const unsigned short TEXT_graphic[96][5] = {
  {0x000, 0x000, 0x000, 0x000, 0x000},  // space
  {0x000, 0x000, 0x05F, 0x000, 0x000},  // !
  {0x000, 0x003, 0x000, 0x003, 0x000},  // "
  {0x014, 0x07F, 0x014, 0x07F, 0x014},  // #
  {0x024, 0x02A, 0x07F, 0x02A, 0x012},  // $
  {0x023, 0x013, 0x008, 0x064, 0x062},  // %
  {0x036, 0x049, 0x055, 0x022, 0x050},  // &
  {0x000, 0x004, 0x003, 0x000, 0x000},  // '
  {0x000, 0x01C, 0x022, 0x041, 0x000},  // (
  {0x000, 0x041, 0x022, 0x01C, 0x000},  // )
  {0x014, 0x008, 0x03E, 0x008, 0x014},  // *
  {0x008, 0x008, 0x03E, 0x008, 0x008},  // +
  {0x000, 0x000, 0x160, 0x0E0, 0x000},  // ,
  {0x008, 0x008, 0x008, 0x008, 0x008},  // -
  {0x000, 0x000, 0x060, 0x060, 0x000},  // .
  {0x040, 0x030, 0x008, 0x006, 0x001},  // /
  {0x03E, 0x051, 0x049, 0x045, 0x03E},  // 0
  {0x000, 0x042, 0x07F, 0x040, 0x000},  // 1
  {0x042, 0x061, 0x051, 0x049, 0x046},  // 2
  {0x021, 0x041, 0x045, 0x04B, 0x031},  // 3
  {0x018, 0x014, 0x012, 0x07F, 0x010},  // 4
  {0x027, 0x045, 0x045, 0x045, 0x039},  // 5
  {0x03C, 0x04A, 0x049, 0x049, 0x030},  // 6
  {0x001, 0x071, 0x009, 0x005, 0x003},  // 7
  {0x036, 0x049, 0x049, 0x049, 0x036},  // 8
  {0x006, 0x049, 0x049, 0x029, 0x01E},  // 9
  {0x000, 0x036, 0x036, 0x000, 0x000},  // :
  {0x000, 0x0B6, 0x076, 0x000, 0x000},  // ;
  {0x008, 0x014, 0x022, 0x041, 0x000},  // <
  {0x014, 0x014, 0x014, 0x014, 0x014},  // =
  {0x000, 0x041, 0x022, 0x014, 0x008},  // >
  {0x002, 0x001, 0x051, 0x009, 0x006},  // ?
  {0x032, 0x049, 0x079, 0x041, 0x03E},  // @
  {0x07E, 0x009, 0x009, 0x009, 0x07E},  // A
  {0x07F, 0x049, 0x049, 0x049, 0x036},  // B
  {0x03E, 0x041, 0x041, 0x041, 0x022},  // C
  {0x07F, 0x041, 0x041, 0x022, 0x01C},  // D
  {0x07F, 0x049, 0x049, 0x049, 0x041},  // E
  {0x07F, 0x009, 0x009, 0x009, 0x001},  // F
  {0x03E, 0x041, 0x049, 0x049, 0x07A},  // G
  {0x07F, 0x008, 0x008, 0x008, 0x07F},  // H
  {0x000, 0x041, 0x07F, 0x041, 0x000},  // I
  {0x020, 0x040, 0x041, 0x03F, 0x001},  // J
  {0x07F, 0x008, 0x014, 0x022, 0x041},  // K
  {0x07F, 0x040, 0x040, 0x040, 0x040},  // L
  {0x07F, 0x002, 0x00C, 0x002, 0x07F},  // M
  {0x07F, 0x004, 0x008, 0x010, 0x07F},  // N
  {0x03E, 0x041, 0x041, 0x041, 0x03E},  // O
  {0x07F, 0x009, 0x009, 0x009, 0x006},  // P
  {0x03E, 0x041, 0x051, 0x021, 0x05E},  // Q
  {0x07F, 0x009, 0x019, 0x029, 0x046},  // R
  {0x046, 0x049, 0x049, 0x049, 0x031},  // S
  {0x001, 0x001, 0x07F, 0x001, 0x001},  // T
  {0x03F, 0x040, 0x040, 0x040, 0x03F},  // U
  {0x01F, 0x020, 0x040, 0x020, 0x01F},  // V
  {0x03F, 0x040, 0x038, 0x040, 0x03F},  // W
  {0x063, 0x014, 0x008, 0x014, 0x063},  // X
  {0x003, 0x004, 0x078, 0x004, 0x003},  // Y
  {0x061, 0x051, 0x049, 0x045, 0x043},  // Z
  {0x000, 0x07F, 0x041, 0x041, 0x000},  // [
  {0x001, 0x006, 0x008, 0x030, 0x040},  // backslash
  {0x000, 0x041, 0x041, 0x07F, 0x000},  // ]
  {0x004, 0x002, 0x001, 0x002, 0x004},  // ^
  {0x040, 0x040, 0x040, 0x040, 0x040},  // _
  {0x000, 0x001, 0x002, 0x004, 0x000},  // `
  {0x020, 0x054, 0x054, 0x054, 0x078},  // a
  {0x07F, 0x048, 0x044, 0x044, 0x038},  // b
  {0x038, 0x044, 0x044, 0x044, 0x020},  // c
  {0x038, 0x044, 0x044, 0x048, 0x07F},  // d
  {0x038, 0x054, 0x054, 0x054, 0x018},  // e
  {0x008, 0x07E, 0x009, 0x001, 0x002},  // f
  {0x038, 0x244, 0x244, 0x244, 0x1F8},  // g
  {0x07F, 0x008, 0x004, 0x004, 0x078},  // h
  {0x000, 0x044, 0x07D, 0x040, 0x000},  // i
  {0x100, 0x200, 0x204, 0x1FD, 0x000},  // j
  {0x07F, 0x010, 0x028, 0x044, 0x000},  // k
  {0x000, 0x041, 0x07F, 0x040, 0x000},  // l
  {0x07C, 0x004, 0x018, 0x004, 0x078},  // m
  {0x07C, 0x008, 0x004, 0x004, 0x078},  // n
  {0x038, 0x044, 0x044, 0x044, 0x038},  // o
  {0x3FC, 0x044, 0x044, 0x044, 0x038},  // p
  {0x038, 0x044, 0x044, 0x044, 0x3FC},  // q
  {0x07C, 0x008, 0x004, 0x004, 0x008},  // r
  {0x048, 0x054, 0x054, 0x054, 0x024},  // s
  {0x004, 0x03F, 0x044, 0x040, 0x020},  // t
  {0x03C, 0x040, 0x040, 0x020, 0x07C},  // u
  {0x01C, 0x020, 0x040, 0x020, 0x01C},  // v
  {0x03C, 0x040, 0x030, 0x040, 0x03C},  // w
  {0x044, 0x028, 0x010, 0x028, 0x044},  // x
  {0x03C, 0x240, 0x240, 0x240, 0x1FC},  // y
  {0x044, 0x064, 0x054, 0x04C, 0x044},  // z
  {0x000, 0x008, 0x036, 0x041, 0x000},  // {
  {0x000, 0x000, 0x07F, 0x000, 0x000},  // |
  {0x000, 0x041, 0x036, 0x008, 0x000},  // }
  {0x008, 0x004, 0x008, 0x010, 0x008},  // ~
  {0x07F, 0x07F, 0x07F, 0x07F, 0x07F},  // cursor block
};

// Each glyph as 12 rows of six pixels (bit 5 the leftmost column, bit 0 the
// blank one), so a character is drawn a row at a time, not a pixel at a time.
struct GlyphRows { unsigned char row[96][CELL_HEIGHT]; };
static GlyphRows MakeGlyphRows() {
  GlyphRows r{};
  for (int c = 0; c < 96; c++)
    for (int j = 0; j < CELL_HEIGHT; j++)
      for (int i = 0; i < 5; i++)
        r.row[c][j] |= ((TEXT_graphic[c][i] >> j) & 1) << (5 - i);
  return r;
}
static const GlyphRows Glyphs = MakeGlyphRows();

// Opaque: the whole 6 x 12 cell is written, so a character replaces what was
// there; what lies off the screen (HRes wide, not the buffer's 480) is left.
void DrawChar(int x, int y, char c) {
  unsigned char u = (unsigned char)c;
  if (x >= HRes || x <= -CELL_WIDTH || y >= VRes || y <= -CELL_HEIGHT) return;   // wholly off screen
  const unsigned char *g = Glyphs.row[(u >= 32 && u <= 127) ? u - 32 : 0];
  // The cell's columns in a 64-bit window over words w and w + 1 of a row,
  // pixel X at bit 63 - (X - 32w).
  int xs = x < 0 ? 0 : x, xe = x + CELL_WIDTH > HRes ? HRes : x + CELL_WIDTH;
  int w = xs >> 5, shift = 64 - CELL_WIDTH - (x - 32 * w);
  unsigned long long mask = (~0ull >> (xs - 32 * w)) & ~(~0ull >> (xe - 32 * w));
  unsigned int mhi = (unsigned int)(mask >> 32), mlo = (unsigned int)mask;
  if (shift >= 32 && y >= 0 && y + CELL_HEIGHT <= VRes) {   // the usual cell: in one word, all rows shown
    unsigned int *row = &VA[y * VA_ROW_WORDS + w];
    int sh = shift - 32;
    for (int j = 0; j < CELL_HEIGHT; j++, row += VA_ROW_WORDS)
      *row = (*row & ~mhi) | (((unsigned int)g[j] << sh) & mhi);
    return;
  }
  int jEnd = VRes - y < CELL_HEIGHT ? VRes - y : CELL_HEIGHT;
  for (int j = y < 0 ? -y : 0; j < jEnd; j++) {
    unsigned long long v = (unsigned long long)g[j] << shift;
    unsigned int *row = &VA[(y + j) * VA_ROW_WORDS + w];
    row[0] = (row[0] & ~mhi) | ((unsigned int)(v >> 32) & mhi);
    if (mlo) row[1] = (row[1] & ~mlo) | ((unsigned int)v & mlo);
  }
}

static void ScrollUp(void) {
  int keep = VRes * VA_ROW_WORDS - CELL_HEIGHT * VA_ROW_WORDS;
  memmove(VA, VA + CELL_HEIGHT * VA_ROW_WORDS, keep * sizeof VA[0]);
  memset(VA + keep, 0, (VRes * VA_ROW_WORDS - keep) * sizeof VA[0]);
}

// LOCATE puts no bound on the position, so its arithmetic saturates instead of overflowing.
static int Step(int a, int b) {
  long long r = (long long)a + b;
  return r > INT_MAX ? INT_MAX : r < INT_MIN ? INT_MIN : (int)r;
}

void VideoPutc(char c) {
  unsigned char u = (unsigned char)c;
  bool printable = u >= 32 && u <= 126;
  if (u == '\r') OVPosX = 0;
  if (u == '\n') OVPosY = Step(OVPosY, CELL_HEIGHT);
  if (u == '\t') OVPosX = Step(OVPosX, 48) & ~7;
  if (u == '\b') {
    OVPosX = Step(OVPosX, -CELL_WIDTH);
    if (OVPosX < 0) OVPosX = 0;
  }
  if (printable && (long long)OVPosX + CELL_WIDTH > HRes) {
    OVPosX = 0;
    OVPosY = Step(OVPosY, CELL_HEIGHT);
  }
  if ((long long)OVPosY + CELL_HEIGHT > VRes + 1) {
    ScrollUp();
    OVPosY -= CELL_HEIGHT;
  }
  if (printable) {
    DrawChar(OVPosX, OVPosY, c);
    OVPosX = Step(OVPosX, CELL_WIDTH);
  }
  OVCharPos = OVPosX / CELL_WIDTH + 1;
}

// The same rows two to a vector, widened to 64 bits, for runs of text.
typedef unsigned long long RowPair __attribute__((vector_size(16)));
struct GlyphPairs { RowPair pair[96][CELL_HEIGHT / 2]; };
static GlyphPairs MakeGlyphPairs() {
  GlyphPairs p{};
  for (int c = 0; c < 96; c++)
    for (int k = 0; k < CELL_HEIGHT / 2; k++)
      p.pair[c][k] = RowPair{Glyphs.row[c][2 * k], Glyphs.row[c][2 * k + 1]};
  return p;
}
static const GlyphPairs Pairs = MakeGlyphPairs();

// Printable characters side by side on one line, the cell wholly on the
// screen: the run's twelve pixel rows are built side by side in registers
// and stored a word at a time. What lies either side of the run is kept.
static void DrawRun(int x, int y, const unsigned char *s, int m) {
  unsigned int *out = &VA[y * VA_ROW_WORDS + (x >> 5)];
  int bits = x & 31;
  RowPair acc[CELL_HEIGHT / 2];
#pragma GCC unroll 6
  for (int k = 0; k < CELL_HEIGHT / 2; k++) {
    unsigned long long a = out[2 * k * VA_ROW_WORDS], b = out[(2 * k + 1) * VA_ROW_WORDS];
    acc[k] = bits ? RowPair{a >> (32 - bits), b >> (32 - bits)} : RowPair{0, 0};
  }
  for (int i = 0; i < m; i++) {
    const RowPair *g = Pairs.pair[s[i] - 32];
#pragma GCC unroll 6
    for (int k = 0; k < CELL_HEIGHT / 2; k++) acc[k] = acc[k] << CELL_WIDTH | g[k];
    bits += CELL_WIDTH;
    if (bits >= 32) {
      bits -= 32;
#pragma GCC unroll 6
      for (int k = 0; k < CELL_HEIGHT / 2; k++) {
        RowPair v = acc[k] >> bits;
        out[2 * k * VA_ROW_WORDS] = (unsigned int)v[0];
        out[(2 * k + 1) * VA_ROW_WORDS] = (unsigned int)v[1];
      }
      out++;
    }
  }
  if (bits)
    for (int j = 0; j < CELL_HEIGHT; j++) {
      unsigned int &w = out[j * VA_ROW_WORDS];
      w = (unsigned int)(acc[j / 2][j & 1] << (32 - bits)) | (w & (~0u >> bits));
    }
}

void VideoPuts(const char *s, int n) {
  const unsigned char *u = (const unsigned char *)s;
  while (n > 0) {
    int fit = OVPosX >= 0 && OVPosY >= 0 && (long long)OVPosY + CELL_HEIGHT <= VRes ? (HRes - OVPosX) / CELL_WIDTH : 0;
    int m = 0;
    while (m < fit && m < n && u[m] >= 32 && u[m] <= 126) m++;
    if (m == 0) {
      VideoPutc((char)*u++);
      n--;
      continue;
    }
    DrawRun(OVPosX, OVPosY, u, m);
    OVPosX += m * CELL_WIDTH;
    OVCharPos = OVPosX / CELL_WIDTH + 1;
    u += m;
    n -= m;
  }
}

void OVCursor(char b) {
  DrawChar(OVPosX, OVPosY, b ? 127 : ' ');
}
