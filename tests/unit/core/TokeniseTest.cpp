/*
 * Compares the bytes made from a typed line with the bytes expected. A numbered line starts with 1
 * and its number; a zero byte parts two statements and two zeros end the line. A recognised
 * keyword becomes one byte, 0x80 plus its constant, and an assignment typed without a command gets
 * a LET byte in front. Lines that must be refused go through RunLine, which gives the error text.
 */
#include <gtest/gtest.h>
#include "Harness.h"

namespace {
// Adds the bytes one at a time, because a string made from a plain literal would stop at the first
// zero of the layout.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += (char)b;
  return s;
}
const int LET = 0x80 + C_LET, EQ = 0x80 + T_EQUAL, PRINT = 0x80 + C_PRINT;

class Tokenise : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
};

TEST_F(Tokenise, StoredLineLayout) {
  // the space after the number is stored; a colon straight after it is not
  EXPECT_EQ(Tokens("10 a=1:b=2"),
            B({1, 0, 10}) + " " + B({LET}) + "a" + B({EQ}) + "1" + B({0, LET}) + "b" + B({EQ}) + "2" + B({0, 0}));
  EXPECT_EQ(Tokens("20:a"), B({1, 0, 20, LET}) + "a" + B({0, 0}));
  EXPECT_EQ(Tokens("30 :a"), B({1, 0, 30}) + " " + B({0, LET}) + "a" + B({0, 0}));
  EXPECT_EQ(Tokens("40   "), B({1, 0, 40, 0, 0}));   // spaces only: no statement, the line is deleted
}

// Keywords need a boundary: FORI stays a name and 1TO10 stays text. PIN( and MID$( take the
// bracket into their token, so just "3) " follows PIN's byte. An open string gets its closing
// quote, and its colon does not split the statement.
TEST_F(Tokenise, KeywordBoundaries) {
  struct Case {
    const char *text;
    std::string tokens;
  } cases[] = {
      {"FORI=1TO10", B({LET}) + "FORI" + B({EQ}) + "1TO10" + B({0, 0})},
      {"TIMER = 0", B({0x80 + C_TIMER}) + " " + B({EQ}) + " 0" + B({0, 0})},
      {"PIN(3) = 1", B({0x80 + C_PIN}) + "3) " + B({EQ}) + " 1" + B({0, 0})},
      {"NAME = 5", B({LET}) + "NAME " + B({EQ}) + " 5" + B({0, 0})},
      {"? x", B({0x80 + C_QPRINT}) + " x" + B({0, 0})},
      {"?x", "?x" + B({0, 0})},
      {"REM print", B({0x80 + C_REM}) + " print" + B({0, 0})},
      {"PRINT 'print", B({PRINT}) + " 'print" + B({0, 0})},
      {"PRINT \"A:B", B({PRINT}) + " \"A:B\"" + B({0, 0})},
      {"IF A THEN PRINT", B({0x80 + C_IF}) + " A " + B({0x80 + T_THEN}) + " " + B({PRINT}) + B({0, 0})},
      {"x=1E+5", B({LET}) + "x" + B({EQ}) + "1E+5" + B({0, 0})},
      {"a$=mid$(b$,2)", B({LET}) + "a$" + B({EQ, 0x80 + T_MID}) + "b$,2)" + B({0, 0})},
      {"print toto", B({PRINT}) + " toto" + B({0, 0})},
  };
  for (auto &c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST_F(Tokenise, LineNumberLimits) {
  // 0xFD * 256 + 0xE8 = 64768 + 232 = 65000, the highest number accepted.
  EXPECT_EQ(Tokens("65000 END").substr(0, 3), B({1, 0xFD, 0xE8}));
  EXPECT_EQ(RunLine("65001 END"), "Error: Invalid line number");
  EXPECT_EQ(RunLine("-5 END"), "Error: Invalid line number");
  EXPECT_EQ(Tokens("256 END").substr(0, 3), B({1, 1, 0}));
  EXPECT_EQ(Tokens("1 END").substr(0, 3), B({1, 0, 1}));
}

TEST_F(Tokenise, LineThatWouldNotFitIsRefused) {
  // 85 statements "a:" grow by a LET token each: 255 bytes become 340.
  std::string line;
  while (line.size() < 250) line += "a:";
  EXPECT_EQ(RunLine("10 " + line), "Error: Line is too long");
  // Still the size of an empty program: the refused line left nothing behind.
  EXPECT_EQ(psize, 1);
}
}  // namespace
