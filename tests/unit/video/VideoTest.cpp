// The frame buffer's pixel rules, text output (wrap, scroll, TAB, BS) and the
// line, box and circle primitives, checked against the frame buffer's bits.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>
#include "Ondravel.h"
#include "Video/Video.h"

namespace {

// Calls the drawing and text functions directly and compares the bits of VA with hand-worked
// values or with a slower, simpler drawing of the same thing. Mode sets the globals vga, HRes and
// VRes and clears the screen; it runs before and after each test, so a composite test leaves no
// smaller screen behind. Text positions are in pixels, with cells of 6 x 12, while OVCharPos
// counts columns from 1. Lit counts bits in the whole buffer, even those outside the composite
// picture; LitPoints sees only the visible part.
struct Screen : ::testing::Test {
  void SetUp() override { Mode(true); }
  void TearDown() override { Mode(true); }
  static void Mode(bool isVga) {
    vga = isVga;
    HRes = isVga ? 480 : 304;
    VRes = isVga ? 432 : 216;
    OVcls();
  }
  static int Lit() {
    int n = 0;
    for (int i = 0; i < VA_WORDS; i++) n += __builtin_popcount(VA[i]);
    return n;
  }
  static std::set<std::pair<int, int>> LitPoints() {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < VRes; y++)
      for (int x = 0; x < HRes; x++)
        if (pixel(x, y)) s.insert({x, y});
    return s;
  }
  static void Print(const char *s) { while (*s) VideoPutc(*s++); }
};

TEST_F(Screen, PixelBitLayoutAndBounds) {
  plot(0, 0, 1);
  EXPECT_EQ(VA[0], 0x80000000u);
  plot(33, 1, 1);
  // A row is 15 words and the leftmost pixel is a word's top bit: x = 33 on row 1 is word 15 + 1,
  // second bit from the top.
  EXPECT_EQ(VA[15 + 1], 0x40000000u);
  plot(479, 431, 1);
  EXPECT_EQ(VA[431 * 15 + 14], 1u);
  EXPECT_EQ(pixel(33, 1), 1);
  plot(33, 1, 0);
  EXPECT_EQ(pixel(33, 1), 0);
  plot(5, 5, 2);                      // any nonzero sets
  EXPECT_EQ(pixel(5, 5), 1);
  EXPECT_EQ(pixel(-1, 0), 0);
  EXPECT_EQ(pixel(0, VRes), 0);
  // Without the bounds check x = 480 would land in word 15, the start of row 1. The three pixels
  // left are (0, 0), (479, 431) and (5, 5).
  plot(-1, 0, 1); plot(480, 0, 1); plot(0, 432, 1); plot(0, -1, 1);
  EXPECT_EQ(Lit(), 3);
}

TEST_F(Screen, CompositeClipsInsideTheBuffer) {
  Mode(false);
  // Column 304 lies in word 9 of a 15-word row, so it would be a valid place in memory; the limit
  // has to come from HRes, not from the buffer.
  plot(304, 0, 1);
  plot(0, 216, 1);
  EXPECT_EQ(Lit(), 0);
  EXPECT_EQ(pixel(304, 0), 0);
  plot(303, 215, 1);
  EXPECT_EQ(pixel(303, 215), 1);
}

TEST_F(Screen, ClsClearsAndHomes) {
  Print("hello\r\nworld");
  ASSERT_GT(Lit(), 0);
  OVcls();
  EXPECT_EQ(Lit(), 0);
  EXPECT_EQ(OVPosX, 0);
  EXPECT_EQ(OVPosY, 0);
  EXPECT_EQ(OVCharPos, 0);
  VideoPutc('A');
  EXPECT_EQ(pixel(0, 1), 1);          // "A" at the top-left corner
}

TEST_F(Screen, GlyphsAreDrawnColumnByColumnFromTheTop) {
  DrawChar(10, 20, 'g');
  // One entry is a column and bit j is row j from the top: 0x38 has bits 3 to 5, so the leftmost
  // column of "g" is lit in rows 3 to 5.
  const unsigned short g[5] = {0x38, 0x244, 0x244, 0x244, 0x1F8};
  for (int i = 0; i < 5; i++)
    for (int j = 0; j < 12; j++)
      EXPECT_EQ(pixel(10 + i, 20 + j), (g[i] >> j) & 1) << i << "," << j;
  for (int c = 33; c < 127; c++) {    // every printable glyph shows something, within rows 0..9
    unsigned bits = 0;
    for (int i = 0; i < 5; i++) bits |= TEXT_graphic[c - 32][i];
    EXPECT_NE(bits, 0u) << (char)c;
    EXPECT_EQ(bits & ~0x3FFu, 0u) << (char)c;
  }
}

// A character is drawn a row at a time; every cell, clipped or not, in both
// modes and over a busy background, has exactly the pixels of one plot a pixel.
TEST_F(Screen, CharactersMatchPixelByPixelDrawing) {
  std::vector<unsigned int> want(VA_WORDS);
  for (bool isVga : {true, false}) {
    Mode(isVga);
    // Built after Mode because the right-edge values depend on HRes. A cell at 26 ends on bit 31
    // of its word; one at 27 spills a column into the next word, and negative values cut it at the
    // left edge.
    int xs[] = {-6, -5, -3, -1, 0, 1, 26, 27, 31, 32, 58, HRes - 7, HRes - 6, HRes - 5, HRes - 1, HRes};
    int ys[] = {-12, -11, -4, 0, 5, VRes - 12, VRes - 11, VRes - 1, VRes};
    const int chars[] = {' ', 'g', 'W', 'j', 127, 7, 200};
    for (int x : xs)
      for (int y : ys)
        for (int c : chars) {
          // Gives each word a different bit pattern, so a neighbouring bit wrongly set or cleared
          // shows up. The same pattern is laid down again before DrawChar.
          for (int i = 0; i < VA_WORDS; i++) VA[i] = 0x9E3779B9u * (i + 1);
          // Codes outside 32 to 127 are expected to draw the glyph of the space, so they blank the
          // cell.
          const unsigned short *g = (c >= 32 && c <= 127) ? TEXT_graphic[c - 32] : TEXT_graphic[0];
          // The sixth column is the blank gap between characters. Testing i < 5 first also keeps
          // g[i] from reading past the five columns of a glyph.
          for (int i = 0; i < 6; i++)
            for (int j = 0; j < 12; j++) plot(x + i, y + j, i < 5 && ((g[i] >> j) & 1));
          want.assign(VA, VA + VA_WORDS);
          for (int i = 0; i < VA_WORDS; i++) VA[i] = 0x9E3779B9u * (i + 1);
          DrawChar(x, y, (char)c);
          ASSERT_TRUE(std::equal(want.begin(), want.end(), VA)) << isVga << " " << x << "," << y << " " << c;
        }
  }
}

TEST_F(Screen, CharacterReplacesTheWholeCell) {
  for (int x = 0; x < 6; x++)
    for (int y = 0; y < 12; y++) plot(x, y, 1);
  DrawChar(0, 0, ' ');
  EXPECT_EQ(Lit(), 0);
  OVCursor(1);
  EXPECT_EQ(Lit(), 35);               // the 5 x 7 block
  OVCursor(0);
  EXPECT_EQ(Lit(), 0);
  // Drawing and removing the cursor leaves the text position where it was.
  EXPECT_EQ(OVPosX, 0);
}

TEST_F(Screen, EightyColumnsThenWrap) {
  for (int i = 0; i < 80; i++) VideoPutc('X');
  // The wrap is put off until the next character: after 80 cells of 6 the position is 480, still
  // on the first line, and OVCharPos is 480 / 6 + 1 = 81. The next character then goes to the new
  // line.
  EXPECT_EQ(OVPosX, 480);
  EXPECT_EQ(OVPosY, 0);
  EXPECT_EQ(OVCharPos, 81);
  VideoPutc('A');
  EXPECT_EQ(OVPosX, 6);
  EXPECT_EQ(OVPosY, 12);
  EXPECT_EQ(pixel(0, 13), 1);
  EXPECT_EQ(OVCharPos, 2);
}

TEST_F(Screen, CompositeWrapsAfterFiftyColumns) {
  Mode(false);
  for (int i = 0; i < 50; i++) VideoPutc('X');
  // 304 pixels hold 50 whole cells and 4 spare pixels; a cell at 300 would end at 306, so the next
  // character wraps.
  EXPECT_EQ(OVPosX, 300);
  VideoPutc('X');
  EXPECT_EQ(OVPosX, 6);
  EXPECT_EQ(OVPosY, 12);
}

TEST_F(Screen, ControlCharacters) {
  // A backspace from 3 stops at 0 rather than going negative, a line feed keeps the column, and
  // codes 7, 127 and 200 leave the position alone.
  struct { int from; char c; int to; } cases[] = {
    {0, '\t', 48}, {6, '\t', 48}, {12, '\t', 56},
    {0, '\b', 0}, {3, '\b', 0}, {12, '\b', 6},
    {30, '\r', 0}, {30, '\n', 30}, {30, 7, 30}, {30, (char)200, 30}, {30, 127, 30},
  };
  for (auto &t : cases) {
    OVcls();
    OVPosX = t.from;
    OVPosY = 24;
    VideoPutc(t.c);
    EXPECT_EQ(OVPosX, t.to) << int(t.c) << " from " << t.from;
    EXPECT_EQ(OVPosY, t.c == '\n' ? 36 : 24);
    EXPECT_EQ(OVCharPos, t.to / 6 + 1);
    EXPECT_EQ(Lit(), 0) << "control characters draw nothing";
  }
}

TEST_F(Screen, LineFeedOnTheLastLineScrolls) {
  for (int mode = 0; mode < 2; mode++) {
    Mode(mode == 0);
    plot(0, 0, 1);                     // leaves the top
    plot(7, 12, 1);                    // moves to row 0
    plot(1, VRes - 1, 1);              // moves up 12
    // The last text line; a line feed from here must move the picture up 12 rows instead of moving
    // the position down.
    OVPosY = VRes - 12;
    for (int x = 0; x < HRes; x++) plot(x, VRes - 5, 1);   // a full row on the last text line
    VideoPutc('\n');
    EXPECT_EQ(OVPosY, VRes - 12);
    EXPECT_EQ(pixel(0, 0), 0);
    EXPECT_EQ(pixel(7, 0), 1);
    EXPECT_EQ(pixel(1, VRes - 13), 1);
    // The full row was at VRes - 5 and is now 12 higher; the text line it left must be blank.
    EXPECT_EQ(pixel(100, VRes - 17), 1);
    for (int y = VRes - 12; y < VRes; y++)
      for (int x = 0; x < HRes; x++) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
  }
}

TEST_F(Screen, PrintingFillsTheScreenAndKeepsScrolling) {
  // The screen holds 432 / 12 = 36 lines, so most of these scroll, and the position stays on the
  // last line at 420.
  for (int i = 0; i < 100; i++) Print("line\r\n");
  EXPECT_EQ(OVPosY, 420);
  EXPECT_EQ(OVPosX, 0);
  Print("abc");
  EXPECT_EQ(OVPosY, 420);
  EXPECT_EQ(pixel(0, 420 + 2) | pixel(1, 420 + 2), 1);
}

TEST_F(Screen, FarAwayTextPositionIsHarmless) {
  // LOCATE does not bound the position
  int pos[][2] = {{2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1}, {0, 100000}, {-3, -5}};
  // The loop checks no pixels: the calls only have to return, even where adding a cell's width or
  // height to the position would overflow an int.
  for (auto &p : pos) {
    OVcls();
    OVPosX = p[0];
    OVPosY = p[1];
    Print("ab\t\b\r\n");
    VideoPutc('c');
  }
  OVPosX = -3; OVPosY = -5;
  VideoPutc('A');
  // With the cell at (-3, -5), screen pixel (1, 1) is column 4, row 6 of the glyph.
  EXPECT_EQ(pixel(1, 1), 1);           // the visible part of a clipped cell: the right leg of "A"
}

// The walk as written out, without clipping.
std::set<std::pair<int, int>> ReferenceLine(int x1, int y1, int x2, int y2) {
  std::set<std::pair<int, int>> s;
  // Plain int differences do for the few thousand pixels used here, but not for the extreme end
  // points in the test of huge lines.
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1, x = x1, y = y1;
  // Drops points off the screen without disturbing the walk. OVline must light the same pixels, so
  // its clipping may not restart the error term at the screen's edge.
  auto put = [&](int px, int py) { if (px >= 0 && px < HRes && py >= 0 && py < VRes) s.insert({px, py}); };
  if (dx >= dy) {
    // Steps x each time and y when the error is not negative, ties included. For (0, 0) to (5, 2),
    // e starts at -1 and goes 3, -3, 1, -5, -1, so y rises after x = 1 and after x = 3.
    int e = 2 * dy - dx;
    for (int i = 0; i <= dx; i++) {
      put(x, y);
      if (e >= 0) { y += sy; e += 2 * (dy - dx); } else e += 2 * dy;
      x += sx;
    }
  } else {
    int e = 2 * dx - dy;
    for (int i = 0; i <= dy; i++) {
      // Here y is the longer axis and steps each time, while x moves only when the error allows.
      put(x, y);
      y += sy;
      if (e >= 0) { x += sx; e += 2 * (dx - dy); } else e += 2 * dx;
    }
  }
  return s;
}

TEST_F(Screen, LinePoints) {
  OVline(7, 9, 7, 9, 1);
  EXPECT_EQ(LitPoints(), (std::set<std::pair<int, int>>{{7, 9}}));
  OVcls();
  OVline(0, 0, 5, 2, 1);
  EXPECT_EQ(LitPoints(), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
  OVline(0, 0, 5, 2, 0);
  EXPECT_EQ(Lit(), 0);
  OVline(0, 0, 5, 0, 256);             // only the low byte of the colour counts
  EXPECT_EQ(Lit(), 0);
}

TEST_F(Screen, ClippedLinesMatchTheFullWalk) {
  // A fixed seed repeats the same lines on each run with the same library, so a failure can be
  // reproduced.
  srand(7);
  for (int n = 0; n < 240; n++) {
    // The first 120 lines have ends from -300 to 899, close to the screen; the rest reach from
    // -2500 to 7499, so far more of each line is clipped.
    int r = n < 120 ? 600 : 5000;
    int c[4];
    for (int &v : c) v = rand() % (2 * r) - r / 2;
    OVcls();
    OVline(c[0], c[1], c[2], c[3], 1);
    ASSERT_EQ(LitPoints(), ReferenceLine(c[0], c[1], c[2], c[3]))
        << c[0] << "," << c[1] << " - " << c[2] << "," << c[3];
  }
}

TEST_F(Screen, HugeLinesFinishAndHitTheScreen) {
  // The ends are 4294967295 apart, more than an int holds, and a pixel-by-pixel walk would take
  // over four billion steps. The visible part is still one full row of 480.
  OVline(-2147483647 - 1, 100, 2147483647, 100, 1);
  EXPECT_EQ(Lit(), 480);
  OVcls();
  OVline(240, -2147483647 - 1, 240, 2147483647, 1);
  EXPECT_EQ(Lit(), 432);
  OVcls();
  OVline(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1, 1);  // the diagonal through (0,0)
  EXPECT_EQ(pixel(0, 0) + pixel(1, 1) + pixel(100, 100), 3);
}

TEST_F(Screen, Boxes) {
  OVbox(10, 10, 20, 15, 0, 1);
  // The box is 11 wide and 6 high with both corners included: two rows of 11, and two sides of 4
  // between them.
  EXPECT_EQ(Lit(), 2 * 11 + 2 * 4);
  EXPECT_EQ(pixel(15, 12), 0);
  OVcls();
  // The corners are given in reverse; the box must come out the same, here filled.
  OVbox(20, 15, 10, 10, 1, 1);
  EXPECT_EQ(Lit(), 11 * 6);
  OVbox(-1000000, -1000000, 1000000, 1000000, 1, 1);
  EXPECT_EQ(Lit(), 480 * 432);
  OVbox(0, 0, 479, 431, 1, 0);
  EXPECT_EQ(Lit(), 0);
}

TEST_F(Screen, Circles) {
  OVCircle(50, 50, 0, 0, 1);
  EXPECT_EQ(LitPoints(), (std::set<std::pair<int, int>>{{50, 50}}));
  OVcls();
  OVCircle(100, 100, 50, 0, 1);
  for (int d : {-50, 50}) {
    EXPECT_EQ(pixel(100 + d, 100), 1);
    EXPECT_EQ(pixel(100, 100 + d), 1);
  }
  EXPECT_EQ(pixel(100, 100), 0);
  for (auto [x, y] : LitPoints()) {
    int r2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
    // Each lit point lies less than one pixel from the true radius of 50.
    EXPECT_TRUE(r2 > 49 * 49 && r2 < 51 * 51) << x << "," << y;
    EXPECT_EQ(pixel(200 - x, y), 1);   // symmetric
    // Swapping x and y is a valid mirror only because both centre coordinates are 100.
    EXPECT_EQ(pixel(y, x), 1);
  }
  // Erasing must visit the same points as drawing, or some would stay lit.
  OVCircle(100, 100, 50, 0, 0);
  EXPECT_EQ(Lit(), 0);
  OVCircle(100, 100, 50, 1, 1);
  EXPECT_EQ(pixel(100, 100), 1);
  EXPECT_EQ(pixel(130, 130), 1);
  // 40 and 40 from the centre gives 3200, beyond 50 x 50 = 2500, while 30 and 30 gives 1800 and is
  // filled.
  EXPECT_EQ(pixel(140, 140), 0);
  int filled = Lit();
  EXPECT_NEAR(filled, 3.14159 * 50 * 50, 200);
  // The radius squared is 10 000 000 000, more than 32 bits hold.
  OVCircle(0, 0, 100000, 1, 1);       // a far-reaching fill still covers the screen's part
  EXPECT_EQ(pixel(479, 431), 1);
  OVCircle(1000, 1000, -5, 0, 1);     // off screen, negative radius: nothing, no fault
}

}  // namespace

// A string as one run must leave the frame buffer and the text position
// exactly as the same bytes one at a time do, over a busy background (the
// bits either side of a run are kept), wherever the text position stands.
TEST_F(Screen, RunsDrawWhatTheBytesDraw) {
  // Besides plain text: control codes and bytes without a glyph in the middle of a run, digits
  // enough to wrap on either screen, and line feeds alone.
  const char *texts[] = {
      "Hello, world",
      "ab\tcd\bef\r\ngh\x7f\x80\xffij",
      "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890",
      "\r\n\r\nx\r\n",
      "~ !",
  };
  // Among them are the last cell of the VGA screen, (474, 420), where the second character wraps
  // and scrolls, a cell too wide for the composite screen at 300, and positions partly or far off
  // the screen.
  int pos[][2] = {{0, 0}, {7, 13}, {31, 24}, {462, 100}, {474, 420}, {300, 204},
                  {-3, -5}, {0, 425}, {2147483647, 5}, {6, -2147483647 - 1}};
  for (bool isVga : {true, false}) {
    for (auto &p : pos) {
      for (const char *t : texts) {
        Mode(isVga);
        for (int i = 0; i < VA_WORDS; i++) VA[i] = 0x9E3779B9u * (unsigned)(i + 1);
        std::vector<unsigned> background(VA, VA + VA_WORDS);
        OVPosX = p[0];
        OVPosY = p[1];
        Print(t);
        std::vector<unsigned> bytewise(VA, VA + VA_WORDS);
        int x = OVPosX, y = OVPosY, cp = OVCharPos;
        // The second drawing needs the same background and start position, as Print has changed
        // both, possibly by scrolling.
        std::copy(background.begin(), background.end(), VA);
        OVPosX = p[0];
        OVPosY = p[1];
        VideoPuts(t, (int)strlen(t));
        ASSERT_EQ(std::vector<unsigned>(VA, VA + VA_WORDS), bytewise) << isVga << " " << p[0] << "," << p[1] << " " << t;
        ASSERT_EQ(OVPosX, x);
        ASSERT_EQ(OVPosY, y);
        ASSERT_EQ(OVCharPos, cp);
      }
    }
  }
}
