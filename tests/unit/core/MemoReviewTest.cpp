// The interpreter's memos of program text against the plain reading: a
// statement run the first time (nothing remembered), again and again (read
// from what was remembered), or from a copy that is never remembered must
// give the same values, errors and heap.
#include <gtest/gtest.h>
#include <string>
#include "Harness.h"
#include "flow/FlowTest.h"

using flowtest::Direct;
using flowtest::RunProgram;

namespace {
class MemoReview : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }

  // Runs "R$(K)=STR$(expr)" or "R$(K)=expr" three times in a loop after the
  // setup lines: the first run reads the text, the others what was
  // remembered. Gives the three results, or the error line.
  std::string Thrice(const std::string &setup, const std::string &expr, bool number) {
    std::string stmt = "30 R$(K)=" + (number ? "STR$(" + expr + ")" : expr);
    std::string e = RunProgram({"10 DIM R$(3)", ("15 " + setup).c_str(), "20 FOR K=1 TO 3", stmt.c_str(), "40 NEXT"});
    if (!e.empty()) return "Error:" + e.substr(e.find(':') + 1);
    return Str("R$(1)") + "|" + Str("R$(2)") + "|" + Str("R$(3)");
  }
  // The same expression read once, typed (the typed line is read afresh).
  std::string Once(const std::string &setup, const std::string &expr, bool number) {
    HarnessReset();
    std::string e = Direct(setup);
    if (e.empty()) e = Direct("R$=" + (number ? "STR$(" + expr + ")" : expr));
    if (!e.empty()) return e;
    std::string r = Str("R$");
    return r + "|" + r + "|" + r;
  }
};

// Fault found in review: FOR's memo kept the address of its variable, so a
// loop on an array element kept using the element its subscript named the
// first time, and never again checked that subscript against the bounds.
TEST_F(MemoReview, ForOnAnArrayElementFollowsItsSubscript) {
  EXPECT_EQ(RunProgram({"10 DIM A(3)", "20 FOR J=1 TO 3", "30 FOR A(J)=J*10 TO 0", "40 NEXT", "50 NEXT J"}), "");
  EXPECT_EQ(Num("A(1)"), 10);
  EXPECT_EQ(Num("A(2)"), 20);
  EXPECT_EQ(Num("A(3)"), 30);
  EXPECT_EQ(RunProgram({"10 DIM A(2)", "20 FOR J=1 TO 3", "30 FOR A(J)=1 TO 0", "40 NEXT", "50 NEXT J"}),
            "Error line 30: Array index out of bounds");
}

TEST_F(MemoReview, StringFunctionsInPlaceReadAsTheirCopy) {
  EXPECT_EQ(RunProgram({"10 A$=\"abcdef\": R$=\"\"", "20 FOR I=1 TO 3",
                        "30 R$=R$+MID$( A$ , I , 2 )+LEFT$(A$,I)+RIGHT$ ( A$,I )+STR$(INSTR(I,A$,\"c\"))+STR$(LEN(A$ ))",
                        "40 NEXT"}),
            "");
  std::string plain;
  for (int i = 1; i <= 3; i++) {
    Direct("I=" + std::to_string(i));
    plain += Str("MID$( A$ , I , 2 )+LEFT$(A$,I)+RIGHT$ ( A$,I )+STR$(INSTR(I,A$,\"c\"))+STR$(LEN(A$ ))");
  }
  EXPECT_EQ(Str("R$"), plain);
}

// Fault found in review: a remembered one-number function (ABS, SQR, INT...)
// took its temporary string but left it empty, where the text copies the
// argument into it; PEEK showed the difference in the heap afterwards.
TEST_F(MemoReview, RememberedFunctionLeavesItsArgumentCopyInTheHeap) {
  // Three temporary strings a statement: LEN's copy, "ab", ABS's copy (the
  // third block, payload at heap offset 2 * 264 + 8); PEEK's own copy takes
  // the first block again, so the third one still holds what was put there.
  EXPECT_EQ(RunProgram({"10 FOR K=1 TO 3", "20 Y=LEN(\"ab\")+ABS(-5)", "30 P=PEEK(32768,4096+536)",
                        "40 IF K=1 THEN F=P", "50 S=S+P", "60 NEXT"}),
            "");
  EXPECT_EQ(Num("F"), (unsigned char)TKN(T_SUB));
  EXPECT_EQ(Num("S"), 3 * Num("F"));
}

TEST_F(MemoReview, RememberedExpressionsReadAsTheText) {
  struct Case {
    const char *setup, *expr;
    bool number;
  } cases[] = {
      {"A$=\"ab\":B$=\"abc\"", "(A$<B$)*4+(A$=LEFT$(B$,2))*2+(A$+\"c\"=B$)", true},
      {"A$=STRING$(200,65)", "A$+STRING$(55,66)", false},
      {"X=-3", "-X^2+NOT X-X*-2", true},
      {"X=1.5", "ABS(-X)^2+SQR(X*X)+INT(-X)+CINT(X)+FIX(-X)", true},
      {"DIM A(4):A(2)=7:J=2", "A(J)+A(J/2+1)*A(A(J)-5)", true},
      {"A$=\"x\"", "MID$(\"a,b(c)\" + A$ , 2, 4)+LEFT$( \"(x)\" ,1)+STR$(LEN(\"()\"))+STR$(ASC(\"(\"+\")\"))", false},
      {"A$=\"z\"", "ABS(LEN(\"b,c\"))*10+LEN(\"(x)\"+A$)", true},
      {"A$=\" 12.5\"", "VAL(A$)+VAL(\"3\")+LEN(STR$(1E20))+INSTR(A$,\".\")", true},
      {"A$=\"q\"", "UCASE$(A$)+LCASE$(\"Q\")+CHR$(65)+HEX$(255)+SPACE$(2)+A$", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(Thrice(c.setup, c.expr, c.number), Once(c.setup, c.expr, c.number));
  }
}

TEST_F(MemoReview, RememberedExpressionsFailAsTheText) {
  // The last run fails: the remembered sequence must fail the same way.
  EXPECT_EQ(RunProgram({"10 DIM A(2)", "20 FOR K=1 TO 3", "30 Y=A(K)", "40 NEXT"}),
            "Error line 30: Array index out of bounds");
  EXPECT_EQ(RunProgram({"10 FOR K=1 TO 3", "20 Y=K/(3-K)", "30 NEXT"}), "Error line 20: Divide by zero");
  EXPECT_EQ(RunProgram({"10 A$=STRING$(253,65)", "20 FOR K=1 TO 3", "30 B$=A$+STRING$(K,66)", "40 NEXT"}),
            "Error line 30: Concatenated string is too long");
  EXPECT_EQ(RunProgram({"10 FOR K=1 TO 3", "20 Y=SQR(2-K)", "30 NEXT"}), "Error line 20: Negative argument to SQR()");
}

TEST_F(MemoReview, TemporaryStringsCountAsInTheText) {
  // 48 temporary strings a statement: n literals and n - 1 sums, remembered or not.
  for (int n : {24, 25}) {
    std::string expr = "\"\"";
    for (int i = 1; i < n; i++) expr += "+\"\"";
    SCOPED_TRACE(n);
    std::string once = Direct("A$=" + expr);
    EXPECT_EQ(once.empty(), n == 24) << once;
    EXPECT_EQ(RunProgram({"10 FOR K=1 TO 3", ("20 A$=" + expr).c_str(), "30 NEXT"}),
              once.empty() ? "" : "Error line 20: " + once.substr(7));
  }
}

TEST_F(MemoReview, StackDepthLimitAsInTheText) {
  // Nested around the limit: the remembered form gives up exactly where the text does.
  struct Form {
    const char *open, *close;
  } forms[] = {{"(", ")"}, {"ABS(", ")"}, {"VAL(STR$(", "))"}, {"A(", ")"}, {"-", ""}, {"NOT ", ""}};
  for (const Form &f : forms) {
    bool failed = false;
    for (int n = 0; n <= 24; n++) {
      std::string expr(40, '('), tail(40, ')');   // most of the way in brackets, the rest in this form
      for (int i = 0; i < n; i++) expr += f.open, tail = f.close + tail;
      expr += "K" + tail;
      if (expr.size() > 240) break;   // the line must fit the input buffer
      SCOPED_TRACE(expr);
      HarnessReset();
      Direct("DIM A(3):K=1");
      std::string once = Direct("Y=" + expr);
      failed |= !once.empty();
      std::string loop = RunProgram({"10 DIM A(3)", "20 FOR K=1 TO 3", ("30 Y=" + expr).c_str(), "40 NEXT"});
      EXPECT_EQ(loop, once.empty() ? "" : "Error line 30: " + once.substr(7));
    }
    EXPECT_TRUE(failed) << f.open << ": never reached the limit";
  }
}

// Where the bytes of `text` first stand in program memory, as PEEK/POKE's low address word.
static int ProgramAddress(const std::string &text) {
  std::string mem(pmemory, PROG_SIZE);
  size_t at = mem.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return (int)(RAM_PMEMORY_OFFSET + at);
}

TEST_F(MemoReview, PokeIntoTheProgramIsReadAgain) {
  // A number, a string literal and a name of line 20, poked after its first run.
  ASSERT_EQ(RunLine("10 P=1:Q=100:FOR K=1 TO 3"), "");
  ASSERT_EQ(RunLine("20 S=S+5:A$=A$+\"x\":T=T+P"), "");
  std::string plus = std::string(1, TKN(T_ADD));
  int num = ProgramAddress(plus + "5"), str = ProgramAddress("\"x\"") + 1, name = ProgramAddress(plus + "P");
  ASSERT_EQ(RunLine("30 POKE 32768," + std::to_string(num + 1) + ",55:POKE 32768," + std::to_string(str) +
                    ",121:POKE 32768," + std::to_string(name + 1) + ",81"),
            "");
  ASSERT_EQ(RunLine("40 NEXT"), "");
  EXPECT_EQ(Direct("RUN"), "");
  EXPECT_EQ(Num("S"), 5 + 7 + 7);
  EXPECT_EQ(Str("A$"), "xyy");
  EXPECT_EQ(Num("T"), 1 + 100 + 100);
}

TEST_F(MemoReview, ErasedArrayIsFoundAgain) {
  // The remembered element, LET target and FOR bound all name an array made anew.
  EXPECT_EQ(RunProgram({"10 DIM A(3):A(3)=1", "20 FOR K=1 TO 3", "30 S=S+A(3):A(2)=A(2)+K:R=R+A(2):FOR J=1 TO A(3):N=N+1:NEXT J",
                        "40 ERASE A:DIM A(4):A(3)=K*10", "50 NEXT"}),
            "");
  EXPECT_EQ(Num("S"), 1 + 10 + 20);
  EXPECT_EQ(Num("N"), 1 + 10 + 20);
  EXPECT_EQ(Num("R"), 1 + 2 + 3);
}

}  // namespace

// What rests on the text alone outlives a change of the variables. Line 30's
// header is renamed behind the interpreter's back, so only a jump that still
// lands where it landed before can reach it: a change of the variables keeps
// those memos, a change of the program does not.
TEST(MemoRule, JumpTargetsOutliveTheVariablesNotTheText) {
  for (const char *jump : {"10 GOTO 30", "10 ON 1 GOTO 30", "10 IF 1 THEN 30"}) {
    SCOPED_TRACE(jump);
    HarnessReset();
    ASSERT_EQ(RunLine(jump), "");
    ASSERT_EQ(RunLine("20 END"), "");
    ASSERT_EQ(RunLine("30 X = X + 1"), "");
    ASSERT_EQ(RunStored(), "");
    std::string mem(pmemory, PROG_SIZE);
    size_t header = mem.find(std::string("\x01\x00\x1e", 3));
    ASSERT_NE(header, std::string::npos);
    pmemory[header + 2] = 31;
    clearvars();
    EXPECT_EQ(RunStored(), "");
    EXPECT_EQ(Num("X"), 1);
    ProgramChanged();
    EXPECT_EQ(RunStored(), "Error line 10: Invalid line number\r\n");
  }
}
