/*
 * Checks the BASIC functions by evaluating expressions on the test machine and comparing the
 * results with known values. Tables of expressions go through Num for numbers, Str for strings and
 * ExprError for the ones that must fail, and a failing row prints its expression without stopping
 * the rows after it. The later tests deal with machine state: the random seed, memory, the console
 * column and the key queue. They set that state with RunLine or directly and then read it back
 * through expressions, so the order of their lines matters.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Harness.h"
#include "OVBasic/Random.h"

namespace {
class Functions : public ::testing::Test {
 protected:
  // Runs before each test, so a test must set up for itself the seed, column or keys it depends
  // on.
  void SetUp() override { HarnessReset(); }
};

TEST_F(Functions, Numbers) {
  // The rounding rows differ on halves and negatives: CINT rounds halves away from zero (-2.5
  // gives -3), FIX cuts towards zero (-2), INT goes down (-3). FIX(1E20) stops at the largest
  // 32-bit integer. INSTR counts from the start of the string even when given a start position, so
  // searching from 4 still answers 6. A start of 256 is legal and finds nothing; 257 is an error,
  // tested below.
  struct Case {
    const char *expr;
    float value;
  } cases[] = {
      {"ABS(-3.5)", 3.5f},        {"ABS(2)", 2},
      {"ASC(\"A\")", 65},         {"ASC(\"\")", 0},
      {"ASC(CHR$(200))", 200},    {"ATN(1)", 0.785398163f},
      {"COS(0)", 1},              {"SIN(0)", 0},
      {"TAN(0)", 0},              {"EXP(1)", 2.71828183f},
      {"LOG(EXP(2))", 2},         {"SQR(16)", 4},
      {"CINT(2.5)", 3},           {"CINT(-2.5)", -3},
      {"FIX(-2.5)", -2},          {"FIX(2.7)", 2},
      {"FIX(1E20)", 2147483647.0f}, {"INT(-2.5)", -3},
      {"INT(2.7)", 2},            {"SGN(-3)", -1},
      {"SGN(0)", 0},              {"SGN(0.001)", 1},
      {"LEN(\"\")", 0},           {"LEN(\"HELLO\")", 5},
      {"VAL(\"  12.5\")", 12.5f}, {"VAL(\"abc\")", 0},
      {"VAL(\"1E3\")", 1000},     {"VAL(\"-7x\")", -7},
      {"INSTR(\"ABCABC\",\"C\")", 3}, {"INSTR(4,\"ABCABC\",\"C\")", 6},
      {"INSTR(\"ABC\",\"\")", 0},  {"INSTR(\"AB\",\"ABC\")", 0},
      {"INSTR(3,\"ABC\",\"BC\")", 0}, {"INSTR(2,\"ABC\",\"BC\")", 2},
      {"INSTR(\"abc\",\"B\")", 0}, {"INSTR(256,\"ABC\",\"C\")", 0},
      {"OV.VER", 2.0525f},
  };
  for (auto &c : cases) EXPECT_FLOAT_EQ(Num(c.expr), c.value) << c.expr;
}

TEST_F(Functions, Strings) {
  // Asking for more characters than there are gives what exists, and a MID$ start past the end
  // gives an empty string. STRING$ repeats just the first character of its string argument. STR$
  // keeps six significant digits, so 1234567 becomes 1.23457E+06.
  struct Case {
    const char *expr;
    const char *value;
  } cases[] = {
      {"CHR$(65)", "A"},
      {"HEX$(255)", "FF"},
      {"HEX$(-1)", "FFFFFFFF"},
      {"OCT$(8)", "10"},
      {"LEFT$(\"AB\",5)", "AB"},
      {"LEFT$(\"ABC\",0)", ""},
      {"RIGHT$(\"ABC\",2)", "BC"},
      {"RIGHT$(\"AB\",9)", "AB"},
      {"MID$(\"HELLO\",2,3)", "ELL"},
      {"MID$(\"HELLO\",9)", ""},
      {"MID$(\"HELLO\",2)", "ELLO"},
      {"MID$(\"HELLO\",4,9)", "LO"},
      {"MID$(\"HELLO\",1,0)", ""},
      {"STRING$(3,65)", "AAA"},
      {"STRING$(3,\"ABC\")", "AAA"},
      {"STRING$(0,\"A\")", ""},
      {"SPACE$(3)", "   "},
      {"SPC(2)", "  "},
      {"STR$(1234567)", "1.23457E+06"},
      {"STR$(-1)", "-1"},
      {"STR$(0.5)", "0.5"},
      {"UCASE$(\"aBc1\")", "ABC1"},
      {"LCASE$(\"AbC\")", "abc"},
  };
  for (auto &c : cases) EXPECT_EQ(Str(c.expr), c.value) << c.expr;
  // Kept out of the table because a C string would end at the zero byte. The result must have
  // length 1, not 0.
  EXPECT_EQ(Str("CHR$(0)"), std::string(1, '\0'));
  // 255 is the largest count STRING$ takes; 256 is among the errors below.
  EXPECT_EQ(Str("STRING$(255,\"x\")"), std::string(255, 'x'));
}

TEST_F(Functions, Format) {
  // Without a format the number prints as %g does, with a small e where STR$ writes a capital one.
  // Text around the specifier is copied through.
  struct Case {
    const char *expr;
    const char *value;
  } cases[] = {
      {"FORMAT$(3.14159,\"%6.2f\")", "  3.14"},
      {"FORMAT$(3.14159)", "3.14159"},
      {"FORMAT$(1234567)", "1.23457e+06"},
      {"FORMAT$(2,\"Total: %5.1f units\")", "Total:   2.0 units"},
      {"FORMAT$(0.5,\"%E\")", "5.000000E-01"},
      {"FORMAT$(-3,\"%+.2e\")", "-3.00e+00"},
      {"FORMAT$(7,\"%-4g|\")", "7   |"},
      {"FORMAT$(42,\"%05.0f\")", "00042"},
      {"FORMAT$(1,\"% G\")", " 1"},
      // The float's full decimal expansion: a precision beyond 255 gives the same.
      {"FORMAT$(1/3,\"%.300g\")", "0.3333333432674407958984375"},
      {"FORMAT$(1/3,\"%.255g\")", "0.3333333432674407958984375"},
  };
  for (auto &c : cases) EXPECT_EQ(Str(c.expr), c.value) << c.expr;
}

TEST_F(Functions, Errors) {
  // Expected texts leave out the "Error: " prefix, which the loop adds. %% counts as two
  // specifiers, not as a literal percent sign. 1E38 with 250 decimals needs about 38 digits, a
  // point and 250 more, well past the 255 a string can hold.
  struct Case {
    const char *expr;
    const char *error;
  } cases[] = {
      {"CHR$(256)", "Number out of bounds"},
      {"CHR$(-1)", "Number out of bounds"},
      {"SPACE$(256)", "Number out of bounds"},
      {"SQR(-1)", "Negative argument to SQR()"},
      {"CINT(1E10)", "Number too large for an integer"},
      {"INSTR(0,\"A\",\"A\")", "Number out of bounds"},
      {"INSTR(257,\"A\",\"A\")", "Number out of bounds"},
      {"INSTR(\"A\")", "Incorrect number of arguments"},
      {"LEFT$(\"A\")", "Incorrect number of arguments"},
      {"LEFT$(\"A\",256)", "Number out of bounds"},
      {"RIGHT$(\"A\",-1)", "Number out of bounds"},
      {"MID$(\"HELLO\",0)", "Number out of bounds"},
      {"MID$(\"HELLO\",256)", "Number out of bounds"},
      {"MID$(\"A\",1,256)", "Number out of bounds"},
      {"MID$(\"A\")", "Incorrect number of arguments"},
      {"STRING$(3)", "Invalid syntax"},
      {"STRING$(3,\"\")", "Zero length string as an argument"},
      {"STRING$(256,65)", "Number out of bounds"},
      {"STRING$(3,256)", "Number out of bounds"},
      {"FORMAT$(1,\"%d\")", "Illegal character in format specification"},
      {"FORMAT$(1,\"abc\")", "Format specification not found"},
      {"FORMAT$(1,\"%\")", "Format specification not found"},
      {"FORMAT$(1,\"%f%f\")", "Only one format specifier (%) allowed"},
      {"FORMAT$(1,\"%%\")", "Only one format specifier (%) allowed"},
      {"FORMAT$(1,)", "Invalid syntax"},
      {"FORMAT$()", "Invalid syntax"},
      // What cannot fit a string is refused before the library writes it.
      {"FORMAT$(1,\"%300f\")", "String is too long"},
      {"FORMAT$(1E38,\"%.250f\")", "String is too long"},
      {"FORMAT$(1,\"%.100000000f\")", "String is too long"},
      {"PEEK(1)", "Invalid syntax"},
      {"TAB(0)", "Number out of bounds"},
      {"TAB(256)", "Number out of bounds"},
  };
  for (auto &c : cases) EXPECT_EQ(ExprError(c.expr), std::string("Error: ") + c.error) << c.expr;
}

// The board's generator: the first values after each seed, worked out by hand
// from state * 1103515245 + 12345.
TEST_F(Functions, RandomSequence) {
  // The state keeps its low 31 bits and RND divides it by 2^31. Seed 1 gives 1103515245 + 12345 =
  // 1103527590, which fits as it is. Seed 7 gives 7724619060, less 3 * 2^31 = 1282168116.
  EXPECT_EQ(RunLine("RANDOMIZE 1"), "");
  const int afterSeed1[] = {1103527590, 377401575, 662824084, 1147902781, 2035015474};
  for (int v : afterSeed1) EXPECT_FLOAT_EQ(Num("RND"), (float)v / 2147483648.0f);
  EXPECT_EQ(RunLine("RANDOMIZE 7.9"), "");   // truncated: seed 7
  // The argument of RND has no effect: this is the plain first value after seed 7, and the next
  // call goes on with the second.
  EXPECT_FLOAT_EQ(Num("RND(123)"), 1282168116.0f / 2147483648.0f);
  EXPECT_FLOAT_EQ(Num("RND"), 642666333.0f / 2147483648.0f);
  // This seed's next value is 0x7FFFFFE9, which rounds to 2^31 as a float.
  EXPECT_EQ(RunLine("RANDOMIZE 163807344"), "");
  // Floats just below 2^31 are 128 apart, so 2147483625 rounds up to 2^31 and the quotient is
  // exactly 1. Code that uses RND as an index cannot count on a result below 1.
  EXPECT_EQ(Num("RND"), 1.0f);
  EXPECT_EQ(RunLine("RANDOMIZE -0.5"), "");  // truncates to 0
  EXPECT_EQ(OVrand(), 12345);
  EXPECT_EQ(RunLine("RANDOMIZE -1"), "Error: Number out of bounds");
}

TEST_F(Functions, PeekAndPoke) {
  // Data RAM seen through KSEG1 and KSEG0.
  EXPECT_EQ(RunLine("POKE &HA001, &HF010, 300"), "");
  // The address comes as two 16-bit halves, high then low. POKE stores one byte, so 300 becomes
  // 300 - 256 = 44.
  EXPECT_FLOAT_EQ(Num("PEEK(&HA001, &HF010)"), 300 & 255);
  EXPECT_FLOAT_EQ(Num("PEEK(&H8001, &HF010)"), 44);
  // The frame buffer: its first word holds pixels 0 to 31, byte 0 the low one.
  EXPECT_EQ(RunLine("POKE &HA001, &H4000, 255"), "");
  EXPECT_EQ(VA[0], 0xFFu);
  // The low byte covers pixels 24 to 31, so the leftmost pixel of a word is its top bit.
  EXPECT_EQ(pixel(31, 0), 1);
  EXPECT_EQ(pixel(23, 0), 0);
  // Program memory.
  EXPECT_EQ(RunLine("10 PRINT"), "");
  // PEEK gives 0 to 255, but a plain char may be signed, hence the cast before comparing.
  for (int i = 0; i < 4; i++)
    EXPECT_FLOAT_EQ(Num("PEEK(&HA000, &HC000 + " + std::to_string(i) + ")"), (unsigned char)pmemory[i]) << i;
  EXPECT_EQ(RunLine("POKE 1, 2"), "Error: Invalid syntax");
  EXPECT_EQ(RunLine("POKE 1, 2, 3, 4"), "Error: Invalid syntax");
}

TEST_F(Functions, ConsoleColumn) {
  // Columns count from 1, so reaching column 10 from column 1 takes 9 spaces.
  OVCharPos = 1;
  EXPECT_EQ(Str("TAB(10)"), std::string(9, ' '));
  EXPECT_EQ(Str("TAB(1)"), "");
  OVCharPos = 7;
  EXPECT_FLOAT_EQ(Num("POS"), 7);
  EXPECT_EQ(Str("TAB(7)"), "");
  OVCharPos = 20;
  // Column 5 is already behind column 20, so TAB starts a new line and then adds 4 spaces.
  EXPECT_EQ(Str("TAB(5)"), "\r\n    ");
  EXPECT_EQ(Str("TAB(1)"), "\r\n");
}

TEST_F(Functions, Inkey) {
  // Equal head and tail mean an empty queue. INKEY$ takes the one key, and on an empty queue it
  // returns an empty string rather than waiting.
  InpQueueTail = 0;
  InpQueueHead = 0;
  InpQueuePut('x');
  EXPECT_EQ(Str("INKEY$"), "x");
  EXPECT_EQ(Str("INKEY$"), "");
}
}  // namespace
