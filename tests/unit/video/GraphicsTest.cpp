// The graphics statements through the interpreter: what they draw, where they
// leave the graphics position, their error messages, and the BMP layout.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Harness.h"
#include "Video/Bmp.h"
#include "Video/Video.h"

// Runs BASIC statements through RunLine and expressions through Num, then checks the frame buffer
// VA, the graphics position in lastx and lasty, and the returned text, which is empty on success.
// SetUp resets the harness and the position before each test, since both are global state. Within
// a test the statements build on each other's pixels and end points, so their order matters. The
// last test calls ScreenBMP directly on pixels set with plot and picks the resulting bytes apart.
extern int lastx, lasty;

namespace {

struct Graphics : ::testing::Test {
  void SetUp() override { HarnessReset(); lastx = lasty = 0; }
  static int Lit() {
    int n = 0;
    for (int i = 0; i < VA_WORDS; i++) n += __builtin_popcount(VA[i]);
    return n;
  }
  static std::vector<unsigned> Snapshot() { return std::vector<unsigned>(VA, VA + VA_WORDS); }
};

TEST_F(Graphics, LineFromTheLastPosition) {
  ASSERT_EQ(RunLine("PSET (10, 10)"), "");
  ASSERT_EQ(RunLine("LINE -(100, 50)"), "");
  auto drawn = Snapshot();
  // Draws the expected line with OVline on a cleared screen, so the comparison covers each word of
  // the buffer and a stray pixel fails it too.
  OVcls();
  OVline(10, 10, 100, 50, 1);
  EXPECT_EQ(drawn, Snapshot());
  EXPECT_EQ(lastx, 100);
  EXPECT_EQ(lasty, 50);
  ASSERT_EQ(RunLine("LINE -(100, 60), 0"), "");     // continues from the end point, clearing
  EXPECT_EQ(pixel(100, 55), 0);
  // This was the end point of the first line, so 0 here shows that a continued line draws its
  // starting pixel as well.
  EXPECT_EQ(pixel(100, 50), 0);
}

TEST_F(Graphics, LineBoxForms) {
  // From 0 to 10 is 11 pixels with both ends included: filled 11 x 11 = 121, outline 4 x 11 - 4 =
  // 40, diagonal 11.
  struct { const char *stmt; int lit; int inside; } cases[] = {
    {"LINE (0, 0)-(10, 10), 1, BF", 121, 1},
    {"LINE (0,0) - (10,10), 1, bf", 121, 1},
    {"LINE (10, 10)-(0, 0), 1, B", 40, 0},
    {"LINE (0, 0)-(10, 10), 1, F", 11, 1},       // F alone: the diagonal
    {"LINE (0, 0)-(10, 10)", 11, 1},
    {"LINE (0, 0)-(10, 10), 0, BF", 0, 0},
  };
  for (auto &c : cases) {
    OVcls();
    ASSERT_EQ(RunLine(c.stmt), "") << c.stmt;
    EXPECT_EQ(Lit(), c.lit) << c.stmt;
    EXPECT_EQ(pixel(5, 5), c.inside) << c.stmt;
    // Character 6 is the first digit after the bracket. Only the reversed box has a 1 there; it
    // ends at (0, 0), the others at (10, 10), sum 20.
    EXPECT_EQ(lastx + lasty, c.stmt[6] == '1' ? 0 : 20) << c.stmt;
  }
}

TEST_F(Graphics, CirclesAndPoints) {
  ASSERT_EQ(RunLine("CIRCLE (100, 100), 50, 1, F"), "");
  EXPECT_EQ(pixel(100, 100), 1);
  EXPECT_EQ(pixel(100, 149), 1);
  EXPECT_EQ(lastx, 100);
  ASSERT_EQ(RunLine("CIRCLE (100, 100), 50, 0"), "");   // erases the outline only
  EXPECT_EQ(pixel(100, 150), 0);
  EXPECT_EQ(pixel(150, 100), 0);
  EXPECT_EQ(pixel(100, 148), 1);
  OVcls();
  ASSERT_EQ(RunLine("CIRCLE (20, 20), 5"), "");
  // The rightmost and topmost points are lit and the centre is not: 1 + 1 + 0, as without F only
  // the outline is drawn.
  EXPECT_EQ(pixel(25, 20) + pixel(20, 15) + pixel(20, 20), 2);
  OVcls();
  ASSERT_EQ(RunLine("PIXEL(5, 5) = 1"), "");
  EXPECT_EQ(Num("PIXEL(5, 5)"), 1);
  EXPECT_EQ(Num("PIXEL(-1, 5)"), 0);
  EXPECT_EQ(Num("PIXEL(5, 6)"), 0);
  ASSERT_EQ(RunLine("PIXEL(5,5)=0"), "");
  EXPECT_EQ(Num("PIXEL(5, 5)"), 0);
  ASSERT_EQ(RunLine("PIXEL(7, 8) = 256"), "");          // any nonzero value sets
  EXPECT_EQ(pixel(7, 8), 1);
  // 7 x 100 + 8: assigning to PIXEL moves the graphics position too.
  EXPECT_EQ(lastx * 100 + lasty, 708);
  ASSERT_EQ(RunLine("PSET (3, 4)"), "");
  ASSERT_EQ(RunLine("PRESET (7, 8)"), "");
  // PSET lit (3, 4), and PRESET cleared (7, 8), which the PIXEL assignment above had lit: 1 x 10 +
  // 0.
  EXPECT_EQ(pixel(3, 4) * 10 + pixel(7, 8), 10);
  // With x = 2 the line runs level from (4, 3) to (20, 3), so its start, middle and end are
  // checked.
  ASSERT_EQ(RunLine("x = 2 : PSET (x * 2, x + 1) : LINE -(x * 10, x + 1)"), "");
  EXPECT_EQ(pixel(4, 3) + pixel(12, 3) + pixel(20, 3), 3);
  EXPECT_EQ(Num("OV.HRES") * 1000 + Num("OV.VRES"), 480432);
}

TEST_F(Graphics, ClsAndLocate) {
  ASSERT_EQ(RunLine("PSET (1, 1) : CLS"), "");
  EXPECT_EQ(Lit(), 0);
  EXPECT_EQ(OVPosX + OVPosY + OVCharPos, 0);
  ASSERT_EQ(RunLine("LOCATE 30, 24"), "");
  EXPECT_EQ(OVPosX, 30);
  EXPECT_EQ(OVPosY, 24);
  VideoPutc('A');
  EXPECT_EQ(pixel(30, 25), 1);
  ASSERT_EQ(RunLine("LOCATE 0, 0 : LINE -(0, 9)"), "");
  EXPECT_EQ(pixel(0, 5), 1);
}

TEST_F(Graphics, Errors) {
  struct { const char *stmt; const char *msg; } cases[] = {
    {"PSET 1, 2", "Expected opening bracket"},
    {"PRESET", "Expected opening bracket"},
    {"PSET (1)", "Invalid Syntax"},
    {"PSET (1, 2, 3)", "Invalid Syntax"},
    {"PSET (1, 2", "Expected closing bracket"},
    {"LOCATE 1", "Invalid syntax"},
    {"LOCATE 1, 2, 3", "Invalid syntax"},
    {"LOCATE , 2", "Invalid syntax"},
    {"PIXEL(1, 2)", "Invalid syntax"},
    {"PIXEL(1, 2) =", "Invalid syntax"},
    {"PIXEL(1) = 1", "Invalid Syntax"},
    {"CIRCLE (1, 2)", "Invalid syntax"},
    {"CIRCLE (1, 2), 3, 1, F, 5", "Invalid syntax"},
    {"CIRCLE (1, 2), 3,, F", "Invalid syntax"},
    {"CIRCLE 1, 2, 3", "Expected opening bracket"},
    {"LINE (1, 2)", "Invalid syntax"},
    {"LINE (1, 2), (3, 4)", "Invalid syntax"},
    {"LINE (1, 2)-(3, 4), 1, B, 5", "Invalid syntax"},
    {"LINE 1-(2, 3)", "Expected opening bracket"},
    {"LINE (1, 2)-3", "Expected opening bracket"},
    {"LINE -(1, 2, 3)", "Invalid Syntax"},
    {"A = PIXEL(1)", "Invalid Syntax"},
  };
  for (auto &c : cases) {
    std::string out = RunLine(c.stmt);
    // The message may stand anywhere in the output, but its case counts: the table holds both
    // "Invalid syntax" and "Invalid Syntax".
    EXPECT_NE(out.find(c.msg), std::string::npos) << c.stmt << " -> " << out;
  }
}

TEST_F(Graphics, BmpLayout) {
  for (int mode = 0; mode < 2; mode++) {
    HRes = mode ? 304 : 480;
    VRes = mode ? 216 : 432;
    OVcls();
    plot(0, 0, 1);                 // top-left: last row of the file, first byte's top bit
    plot(9, VRes - 1, 1);          // bottom row: first row of the file, second byte
    plot(HRes - 1, 1, 1);
    std::vector<unsigned char> b(BMP_MAX_SIZE + 16, 0xAA);
    int size = ScreenBMP(b.data(), VA, HRes, VRes);
    // Rows are padded to a multiple of 4 bytes: 304 / 8 = 38 becomes 40, while 480 / 8 = 60 fits
    // already. With the 62 bytes before the pixels, 62 + 216 x 40 = 8702 and 62 + 432 x 60 =
    // 25982.
    int row = mode ? 40 : 60;
    ASSERT_EQ(size, mode ? 8702 : 25982);
    EXPECT_EQ(b[size], 0xAA);      // nothing written beyond the file
    // Fields are little-endian. The top byte is made unsigned before the shift, as a value of 0x80
    // or more would not fit a signed int.
    auto u32 = [&](int o) { return b[o] | b[o + 1] << 8 | b[o + 2] << 16 | (unsigned)b[o + 3] << 24; };
    auto u16 = [&](int o) { return b[o] | b[o + 1] << 8; };
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(u32(2), (unsigned)size);
    EXPECT_EQ(u32(6), 0u);
    EXPECT_EQ(u32(10), 62u);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), (unsigned)HRes);
    EXPECT_EQ(u32(22), (unsigned)VRes);
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 1);
    for (int o = 30; o < 46; o += 4) EXPECT_EQ(u32(o), 0u) << o;
    EXPECT_EQ(u32(46), 2u);
    EXPECT_EQ(u32(50), 0u);
    EXPECT_EQ(u32(54), 0u);
    EXPECT_EQ(u32(58), 0x00FFFFFFu);
    EXPECT_EQ(b[62], 0x00);
    EXPECT_EQ(b[63], 0x40);        // pixel 9 of the bottom row
    int top = 62 + (VRes - 1) * row;
    EXPECT_EQ(b[top], 0x80);
    int second = 62 + (VRes - 2) * row;
    // For x = 479 this is byte 59, bit 0; for x = 303 it is byte 37, the last one before the two
    // padding bytes.
    EXPECT_EQ(b[second + (HRes - 1) / 8], 1 << (7 - (HRes - 1) % 8));
    int lit = 0;
    for (int i = 62; i < size; i++) lit += __builtin_popcount(b[i]);
    // Exactly the three plotted pixels, which also proves the padding bytes are zero.
    EXPECT_EQ(lit, 3);
  }
}

}  // namespace
