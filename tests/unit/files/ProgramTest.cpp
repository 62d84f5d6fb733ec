// The program as text (llist), DELETE and RENUMBER on stored programs.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "ProgramText.h"

namespace {

// Checks how typed program lines are stored and listed, and how DELETE and RENUMBER change a
// stored program or refuse to. A test types lines through Enter, runs a command through Cmd, and
// reads the result back as text through Listing or as raw bytes from pmemory. SetUp runs once per
// test, so the table tests call HarnessReset again for each row. Refused RENUMBERs are checked by
// comparing the bytes before and after.
class Program : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
  // A failed ASSERT_EQ returns only from Enter: the remaining lines are not typed, but the calling
  // test still goes on.
  void Enter(const std::vector<std::string> &lines) {
    for (const std::string &l : lines) ASSERT_EQ(RunLine(l), "") << l;
  }
};

TEST_F(Program, ListsAsTyped) {
  struct { const char *typed, *listed; } cases[] = {
      // LET itself never lists; every stored space does
      {"10 LET a = 1", "10  a = 1"},
      {"11 x=1: LET  b=2", "11 x=1:   b=2"},
      {"12 LET   c=3", "12    c=3"},
      {"13 A=1:  B=2", "13 A=1:  B=2"},
      {"14    PRINT \"A\"", "14    PRINT \"A\""},
      {"15 :PRINT \"A\"", "15 :PRINT \"A\""},
      {"16:PRINT \"A\"", "16 PRINT \"A\""},
      {"20 a=1:b=2", "20 a=1:b=2"},
      {"30PRINT \"x\";a", "30 PRINT \"x\";a"},
      {"40 if a then print 1 else goto 10", "40 IF a THEN PRINT 1 ELSE GOTO 10"},
      {"50 ' rem print", "50 ' rem print"},
      {"256 ? a", "256 ? a"},
      {"257 rem print", "257 REM print"},
  };
  for (auto &c : cases) {
    HarnessReset();
    Enter({c.typed});
    EXPECT_EQ(Listing(), (std::vector<std::string>{c.listed})) << c.typed;
  }
}

TEST_F(Program, LongListingIsCutAtTheBuffer) {
  // A 255-character line with no space after its number and no closing
  // quote lists two characters longer than it was typed.
  std::string line = "10PRINT\"" + std::string(247, 'x');
  Enter({line});
  // The sixteen bytes beyond the limit act as a guard: a write just past STRINGSIZE lands inside b
  // and overwrites a Z.
  char b[STRINGSIZE + 16];
  memset(b, 'Z', sizeof b);
  llist(b, pmemory + 1);
  EXPECT_EQ(strlen(b), (size_t)STRINGSIZE - 1);
  EXPECT_EQ(b[STRINGSIZE], 'Z');
}

TEST_F(Program, DeleteRanges) {
  // A reversed range deletes nothing and is no error, but a start line that does not exist is one:
  // DELETE 15-30 leaves even 20 and 30 in place.
  struct { const char *cmd; std::vector<int> left; const char *err; } cases[] = {
      {"DELETE 20", {10, 30, 40}, ""},
      {"DELETE 20-30", {10, 40}, ""},
      {"DELETE -20", {30, 40}, ""},
      {"DELETE 30-", {10, 20}, ""},
      {"DELETE 30-20", {10, 20, 30, 40}, ""},
      {"DELETE 25", {10, 20, 30, 40}, "Error: Invalid line number"},
      {"DELETE 15-30", {10, 20, 30, 40}, "Error: Invalid line number"},
      {"DELETE", {10, 20, 30, 40}, "Error: Invalid syntax"},
  };
  for (auto &c : cases) {
    HarnessReset();
    Enter({"10 a=1", "20 b=2", "30 c=3", "40 d=4"});
    EXPECT_EQ(Cmd(c.cmd), c.err) << c.cmd;
    std::vector<int> nums;
    for (const std::string &l : Listing()) nums.push_back(std::stoi(l));
    EXPECT_EQ(nums, c.left) << c.cmd;
    // Four zero bytes must follow the program wherever psize now ends, after a refused command
    // too.
    EXPECT_EQ(std::string(pmemory + psize, 4), std::string(4, '\0')) << c.cmd;
  }
}

TEST_F(Program, RenumberRewritesReferences) {
  Enter({"5 GOTO 100", "7 ON x GOSUB 5, 7 ,100", "100 IF a THEN 5 ELSE 7", "101 IF a GOTO 100",
         "102 IF a THEN GOSUB 7:GOTO 5", "103 SETTICK 500, 100", "104 SETPIN 3, 7, 102", "105 SETPIN 3, 1"});
  EXPECT_EQ(Cmd("RENUMBER"), "");
  EXPECT_EQ(Listing(), (std::vector<std::string>{
      "10 GOTO 30", "20 ON x GOSUB 10, 20 ,30", "30 IF a THEN 10 ELSE 20", "40 IF a GOTO 30",
      "50 IF a THEN GOSUB 20:GOTO 10", "60 SETTICK 500, 30", "70 SETPIN 3, 7, 50", "80 SETPIN 3, 1"}));
}

TEST_F(Program, RenumberFromAStartLine) {
  Enter({"10 GOTO 200", "50 GOTO 10", "100 GOTO 50", "200 GOTO 100"});
  EXPECT_EQ(Cmd("RENUMBER 1000, 5, 100"), "");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 GOTO 1005", "50 GOTO 10", "1000 GOTO 50", "1005 GOTO 1000"}));
  HarnessReset();
  Enter({"1 REM"});
  EXPECT_EQ(Cmd("RENUMBER 65000"), "");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"65000 REM"}));
}

// The longest line the tokeniser stores is renumbered too.
TEST_F(Program, RenumberTakesTheLongestLine) {
  std::string rem = "10 REM " + std::string(248, 'x');   // 255 characters, 254 bytes stored
  Enter({rem, "20 GOTO 10"});
  EXPECT_EQ(Cmd("RENUMBER"), "");
  EXPECT_EQ(Listing(), (std::vector<std::string>{rem, "20 GOTO 10"}));
}

TEST_F(Program, CancelledRenumberChangesNothing) {
  // One line can be numbered 65000, but a second one, at the default step of 10, would need 65010.
  struct { std::vector<std::string> prog; const char *cmd, *err; } cases[] = {
      {{"10 GOTO 99"}, "RENUMBER", "Error line 10: Line number does not exist. Cancelling RENUMBER"},
      {{"10 REM", "20 GOTO x"}, "RENUMBER", "Error line 20: Invalid line number. Cancelling RENUMBER"},
      {{"10 ON x PRINT 1"}, "RENUMBER", "Error line 10: Invalid syntax. Cancelling RENUMBER"},
      {{"10 REM", "20 REM"}, "RENUMBER 65000", "Error: Maximum line number is 65000. Cancelling RENUMBER"},
      {{"10 REM"}, "RENUMBER 0", "Error: Invalid argument"},
      {{"10 REM"}, "RENUMBER 5,10,20", "Error: Cannot make the first line less than the start line"},
      {{"10 REM"}, "RENUMBER 5,", "Error: Invalid syntax"},
      {{}, "RENUMBER", "Error: No program to renumber"},
  };
  for (auto &c : cases) {
    HarnessReset();
    // A later line that would be rewritten first must not be touched either.
    Enter(c.prog);
    // The length is passed because the stored bytes contain zeros; the extra four take in the end
    // mark.
    std::string before(pmemory, (size_t)psize + 4);
    EXPECT_EQ(Cmd(c.cmd), c.err) << c.cmd;
    EXPECT_EQ(std::string(pmemory, (size_t)psize + 4), before) << c.cmd;
  }
}

TEST_F(Program, RenumberThatWouldOverflowALineIsRefused) {
  // Every GOTO 1 grows to GOTO 60000: the rebuilt line would not fit.
  std::string line = "1 GOTO 1";
  for (int i = 0; i < 35; i++) line += ":GOTO 1";   // 253 characters
  Enter({line});
  std::string before(pmemory, (size_t)psize + 4);
  EXPECT_EQ(Cmd("RENUMBER 60000"), "Error line 1: Line is too long");
  EXPECT_EQ(std::string(pmemory, (size_t)psize + 4), before);
}

TEST_F(Program, DamagedProgramBytesStayInside) {
  // POKE reaches program memory: LIST, DELETE and RENUMBER keep to psize.
  Enter({"10 PRINT 1", "20 GOTO 10"});
  memset(pmemory + 1, 'A', (size_t)psize + 3);   // headers, terminators and the end mark
  // Listing enters its loop only on a byte of 1, so the first line's start mark is put back to
  // give it a line to walk.
  pmemory[1] = 1;
  EXPECT_EQ(Cmd("RENUMBER"), "Error: Corrupt program memory. Cancelling RENUMBER");
  std::vector<std::string> l = Listing();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_LT(l[0].size(), (size_t)psize + 8);
  EXPECT_EQ(Cmd("DELETE 16705-"), "");   // the damaged header reads as line 0x4141
  EXPECT_EQ(psize, 1);
}

}  // namespace
