/*
 * Checks how makeargs cuts a tokenised argument list into items, with each delimiter kept as an
 * item of its own. Split tokenises its text through inpbuf and tknbuf and returns either the items
 * or the error text, so one comparison covers both outcomes. The later tests call makeargs,
 * checkstring and checkend directly.
 */
#include <gtest/gtest.h>
#include "Harness.h"

namespace {
class Args : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
  // Items of makeargs over the tokenised text, or the error line.
  std::vector<std::string> Split(const std::string &text, int maxargs, const char *delim) {
    snprintf(inpbuf, sizeof(inpbuf), "?%s", text.c_str());
    tokenise();
    // Steps over the byte that the leading ? became, leaving p at the arguments.
    char *p = tknbuf + 1;
    char argbuf[STRINGSIZE * 2];
    char *argv[20];
    int argc;
    try {
      makeargs(&p, maxargs, argbuf, argv, &argc, delim);
    } catch (MarkJump &) {
      // An error leaves its message in inpbuf ending in \r\n; the last two characters are cut off.
      std::string e = inpbuf;
      return {e.substr(0, e.size() - 2)};
    }
    return std::vector<std::string>(argv, argv + argc);
  }
};

TEST_F(Args, Items) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Split("1,2,3", 5, ","), (V{"1", ",", "2", ",", "3"}));
  // Delimiters count towards maxargs: three values and two commas just fit in 5, but four values
  // make 7 items.
  EXPECT_EQ(Split("1,2,3,4", 5, ","), (V{"Error: Invalid syntax"}));
  EXPECT_EQ(Split(",5", 5, ","), (V{",", "5"}));
  EXPECT_EQ(Split("5,", 5, ","), (V{"5", ","}));
  EXPECT_EQ(Split(",,", 5, ","), (V{",", ","}));
  EXPECT_EQ(Split("X (1, 2) , Y", 5, ","), (V{"X(1, 2)", ",", "Y"}));
  EXPECT_EQ(Split("\"A,B\",C", 5, ","), (V{"\"A,B\"", ",", "C"}));
  EXPECT_EQ(Split("A 'rest, more", 5, ","), (V{"A"}));
  EXPECT_EQ(Split("A B", 5, ","), (V{"AB"}));
  EXPECT_EQ(Split("(1", 5, ","), (V{"Error: Expected closing bracket"}));
  EXPECT_EQ(Split("1;2", 5, ",;"), (V{"1", ";", "2"}));
  V mid = Split("MID$(A$,1,2),3", 5, ",");
  ASSERT_EQ(mid.size(), 3u);
  // MID$( is one token byte that includes its bracket, and the commas up to the matching bracket
  // do not split.
  EXPECT_EQ(mid[0], std::string(1, TKN(T_MID)) + "A$,1,2)");
}

TEST_F(Args, UnclosedQuote) {
  // The tokeniser closes quotes, so an open one can only come from text built at run time.
  char text[] = "\"abc";
  char *p = text;
  char argbuf[64];
  char *argv[4];
  int argc;
  EXPECT_THROW(makeargs(&p, 4, argbuf, argv, &argc, ","), MarkJump);
  EXPECT_STREQ(inpbuf, "Error: Invalid syntax\r\n");
}

TEST_F(Args, CommandAfterThenIsNotAFunction) {
  // PIXEL( is a statement as well as a function: after THEN it is the statement's byte.
  std::string t = Tokens("IF 1 THEN PIXEL(1,2)=1");
  char *p = tknbuf + 1;
  std::string delim = {TKN(T_THEN), TKN(T_ELSE)};
  char argbuf[STRINGSIZE * 2];
  char *argv[8];
  int argc;
  makeargs(&p, 8, argbuf, argv, &argc, delim.c_str());
  ASSERT_EQ(argc, 3);
  EXPECT_EQ((unsigned char)argv[2][0], 0x80 + C_PIXEL);
  EXPECT_EQ(std::string(argv[2] + 1), std::string("1,2)") + TKN(T_EQUAL) + "1");
}

TEST_F(Args, CheckHelpers) {
  char t1[] = " console", t2[] = "CONSOLEX", t3[] = "COM1", t4[] = "  ' remark", t5[] = " 5";
  // The result points just past the match: one skipped space and seven letters, in either case,
  // give 8.
  EXPECT_EQ(checkstring(t1, "CONSOLE"), t1 + 8);
  EXPECT_EQ(checkstring(t2, "CONSOLE"), nullptr);
  EXPECT_EQ(checkstring(t3, "COM"), t3 + 3);
  EXPECT_NO_THROW(checkend(t4));
  EXPECT_THROW(checkend(t5), MarkJump);
}
}  // namespace
