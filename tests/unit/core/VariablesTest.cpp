/*
 * Checks how variables are made, found and freed, from typed lines and from direct calls to
 * findvar. Scalars appear on first use, while arrays must be declared, which the fixture's Dim
 * does without the DIM statement. Names occupy entries of vartbl and arrays take heap memory, so
 * either can run out first. HarnessReset clears what the tests share, and the table-slot test
 * relies on starting with no variables.
 */
#include <gtest/gtest.h>
#include "Harness.h"

namespace {
class Variables : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
  // DIM itself belongs to the statements; the declaration goes straight to findvar here.
  std::string Dim(const std::string &ref) {
    // The leading ? keeps tokenise from putting a LET byte before the name; tknbuf + 1 then steps
    // over it, so findvar sees the bare reference.
    snprintf(inpbuf, sizeof(inpbuf), "?%s", ref.c_str());
    tokenise();
    try {
      findvar(tknbuf + 1, V_FIND | V_DIM_VAR);
      return "";
    } catch (MarkJump &) {
      std::string e = inpbuf;
      // The message waits in inpbuf with its CR LF, which is cut off here.
      return e.substr(0, e.size() - 2);
    }
  }
};

TEST_F(Variables, ScalarsAreCreatedOnFirstUseAndFoldCase) {
  EXPECT_FLOAT_EQ(Num("newvar"), 0);
  EXPECT_EQ(Str("new$"), "");
  RunLine("abc=5");
  EXPECT_FLOAT_EQ(Num("ABC"), 5);
  RunLine("A=5");
  // The scalar A does not stand in for an array of the same name.
  EXPECT_EQ(ExprError("A(1)"), "Error: Array must be dimensioned first");
}

TEST_F(Variables, ArraysBoundsAndLayout) {
  EXPECT_EQ(Dim("A(10)"), "");
  RunLine("A(10)=7");
  EXPECT_FLOAT_EQ(Num("A(10)"), 7);
  EXPECT_FLOAT_EQ(Num("A(0)"), 0);
  EXPECT_EQ(ExprError("A(11)"), "Error: Array index out of bounds");
  EXPECT_EQ(ExprError("A(1,2)"), "Error: Number of dimensions");
  EXPECT_EQ(Dim("A(10)"), "Error: Cannot re dimension array");
  EXPECT_EQ(Dim("B(2,3)"), "");
  float *b00 = (float *)findvar((char *)"B(0,0)", V_FIND);
  float *b10 = (float *)findvar((char *)"B(1,0)", V_FIND);
  // The first subscript moves fastest: B(1,0) lies one float after B(0,0).
  EXPECT_EQ(b10, b00 + 1);
  EXPECT_EQ(Dim("C(1,1,1,1,1,1,1)"), "");
  EXPECT_EQ(Dim("D(1,1,1,1,1,1,1,1)"), "Error: Too many dimensions");
  EXPECT_EQ(Dim("E(0)"), "Error: Invalid dimension");
  EXPECT_EQ(Dim("F(-1)"), "Error: Invalid array dimension");
  EXPECT_EQ(Dim("G()"), "Error: Invalid array dimension");
}

TEST_F(Variables, NameLength) {
  std::string n32(32, 'q'), n33(33, 'q');
  EXPECT_EQ(RunLine(n32 + "=1"), "");
  EXPECT_EQ(RunLine(n33 + "=1"), "Error: Variable name too long");
}

TEST_F(Variables, TableFullAndHeapFull) {
  for (int i = 0; i < MAXVARS; i++) ASSERT_EQ(RunLine("v" + std::to_string(i) + "=1"), "") << i;
  EXPECT_EQ(RunLine("onemore=1"), "Error: Out of memory");
  HarnessReset();
  // Subscripts run from 0, so this is 10401 floats, 41604 bytes; the 404 bytes of MORE(100) no
  // longer fit beside them.
  EXPECT_EQ(Dim("BIG(10400)"), "");
  EXPECT_EQ(Dim("MORE(100)"), "Error: Out of memory");
  // the failed declaration leaves no entry behind: MORE can be declared once memory is back
  clearvars();
  EXPECT_EQ(Dim("MORE(100)"), "");
  EXPECT_EQ(varcnt, 1);
}

TEST_F(Variables, FreedEntryIsReused) {
  RunLine("a=1");
  EXPECT_EQ(Dim("X(5)"), "");
  RunLine("b=1");
  // Entries fill in order of creation: a has 0, X has 1, b has 2.
  int x = 1;
  freememory(vartbl[x].val.s);
  memset(&vartbl[x], 0, sizeof(vartbl[x]));   // what ERASE leaves
  RunLine("c=3");
  EXPECT_EQ(VarIndex, x);
  EXPECT_FLOAT_EQ(Num("c"), 3);
  EXPECT_FLOAT_EQ(Num("b"), 1);
}

TEST_F(Variables, HeapMemoryComesBack) {
  // Each round needs the memory of the one before, so a declaration fails if clearvars kept the
  // strings.
  for (int round = 0; round < 3; round++) {
    EXPECT_EQ(Dim("S$(150)"), "") << round;   // 151 strings: most of the heap
    clearvars();
  }
  EXPECT_EQ(HeapUsed, 0);
}
}  // namespace

namespace {
TEST(ElementsAgain, SubscriptVariableReadAfreshEachTime) {
  HarnessReset();
  ASSERT_EQ(RunLine("5 DIM D(5)"), "");
  ASSERT_EQ(RunLine("10 FOR I = 0 TO 5: D(I) = I * 10: S = S + D( I ): NEXT"), "");
  ASSERT_EQ(RunLine("20 I = 6: D(I) = 1"), "");
  EXPECT_EQ(RunStored(), "Error line 20: Array index out of bounds\r\n");
  EXPECT_FLOAT_EQ(Num("S"), 150);
  EXPECT_FLOAT_EQ(Num("D(3)"), 30);
}
}  // namespace
