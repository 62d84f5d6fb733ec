// Assignments and numeric expressions bound once against the plain reading:
// the first run of a statement reads its text, the later ones run what was
// bound; a typed line is read afresh each time. Values must match to the
// bit, errors must come on the same run with the same text, and what the
// bound form rests on (variables, arrays, room for bound numbers) must be
// found again when it changes.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "OVBasic/BoundNumber.h"
#include "Harness.h"
#include "flow/FlowTest.h"

using flowtest::Direct;
using flowtest::RunProgram;

namespace {
uint32_t Bits(float f) {
  uint32_t u;
  memcpy(&u, &f, sizeof u);
  return u;
}

class BoundNumbers : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
};

// Each expression is stored three times by a loop, into a scalar and into
// an element, and compared with the typed line's value for each K.
TEST_F(BoundNumbers, AssignmentsReadAsTheText) {
  struct Case {
    const char *setup, *expr;
  } cases[] = {
      {"X=7", "K/2*3+4-5"},
      {"X=7", "X/K*K+K-K"},
      {"X=-3", "-X^2+NOT X-X*-2+K^K"},
      {"X=7.25", "X\\K+X MOD K+(X AND K)+(X OR 9)+(X XOR K)"},
      {"X=2", "(X<K)+(X>K)*2+(X=K)*4+(X<>K)*8+(X<=K)*16+(X>=K)*32+(X=<K)*64+(X=>K)*128"},
      {"X=0", "LOG(X)+1"},                      // -inf
      {"X=0", "LOG(X)*0+(LOG(X)*0=K)"},          // a NaN, and a NaN compared
      {"X=1.5", "ABS(-X)^2+SQR(X*X)+INT(-X)+CINT(X)+FIX(-X)+SGN(-X)"},
      {"X=0.3", "SIN(K)+COS(X*K)+TAN(X)+ATN(K)+EXP(X)+LOG(K+X)"},
      {"X=2", "INT(SIN(K*X)*1000)/1000+SQR(ABS(SIN(X)))"},
      {"X=9", "X-INT(X/K)*K+1"},
      {"DIM A(4):A(2)=7:J=2", "A(J)+A(J/2+1)*A(A(J)-5)+A(K)"},
      {"A$=\"abc\":X=1", "LEN(A$)*K+INSTR(A$,\"c\")+ASC(A$)+X"},
      {"X=1", "  X  +  K  *  2  "},
      {"X=4", "1E3+.5+&HFF+&B101+-K"},
      // operators with constants in a row, squares, elements compared, halves
      {"X=7", "X*K/3-X+K/7*X+(X+K)*2/3+1-K"},
      {"X=3", "-K/2*3+4/K*0.1+1E38*K*1E38/3*0"},
      {"X=7", "(X+K>8)+(K*X<=X+K)*2+(X-K=4)*4+(X/2<>K)*8+(K+X>=X*2)*16+(K+X=<9)*32+(K-X=>0)*64+X*K+K"},
      {"X=0.1", "X/K*K+K-K+X*X-X/3+(X*3<K)+(X*K/3>=X-K)"},
      {"X=1.5", "K^2+X^2+K^2.5+(X+K)^2+K^-2"},
      {"DIM A(4):A(2)=7:J=2", "(A(J)=7)+(A(K)<K)*2+A(J)*2-A(K)/3+A(J+0.5)+A(K)^2"},
      {"X=2.5", "(K+0.5)\\1+(-K-0.5)\\1+(X AND K)+(-X OR 0)+X MOD 2+CINT(-X)+CINT(K-0.5)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expr);
    std::string e = RunProgram({"10 DIM R(3),S(3)", ("15 " + std::string(c.setup)).c_str(), "20 FOR K=1 TO 3",
                                ("30 Y=" + std::string(c.expr)).c_str(), ("40 S(K)=" + std::string(c.expr)).c_str(),
                                "50 R(K)=Y", "60 NEXT"});
    ASSERT_EQ(e, "");
    float bound[3], element[3];
    for (int k = 1; k <= 3; k++) {
      bound[k - 1] = Num("R(" + std::to_string(k) + ")");
      element[k - 1] = Num("S(" + std::to_string(k) + ")");
    }
    HarnessReset();
    ASSERT_EQ(Direct(c.setup), "");
    for (int k = 1; k <= 3; k++) {
      ASSERT_EQ(Direct("K=" + std::to_string(k)), "");
      float text = Num(c.expr);
      EXPECT_EQ(Bits(bound[k - 1]), Bits(text)) << "K=" << k;
      EXPECT_EQ(Bits(element[k - 1]), Bits(text)) << "K=" << k;
    }
  }
}

// The failing run stops with the text's message, having stored what the
// runs before it stored; an element's subscript is found before its value.
TEST_F(BoundNumbers, ErrorsComeOnTheSameRun) {
  struct Case {
    const char *stmt, *error;
  } cases[] = {
      {"30 Y=K/(3-K)", "Divide by zero"},
      {"30 Y=K\\(3-K)", "Divide by zero"},
      {"30 Y=K MOD (3-K)", "Divide by zero"},
      {"30 Y=SQR(2-K)", "Negative argument to SQR()"},
      {"30 Y=A(K*2-2)", "Array index out of bounds"},
      {"30 Y=A(2-K)", "Invalid array dimension"},
      {"30 Y=(K*1E9) AND 1", "Number too large for an integer"},
      {"30 Y=(A(K*2-2)<1)*2", "Array index out of bounds"},
      {"30 Y=(A(2-K)=0)+1", "Invalid array dimension"},
      {"30 Y=K/2*3+K/(3-K)", "Divide by zero"},
      {"30 Y=(K*2+K>1)+K*K/(3-K)", "Divide by zero"},
      {"30 A(K+1)=1/(3-K)", "Array index out of bounds"},
      {"30 A(K*2-2)=K", "Array index out of bounds"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.stmt);
    EXPECT_EQ(RunProgram({"10 DIM A(3):Y=-1", "20 FOR K=1 TO 3", c.stmt, "40 W=K", "50 NEXT"}),
              std::string("Error line 30: ") + c.error);
    EXPECT_EQ(Num("K"), 3);
    EXPECT_EQ(Num("W"), 2);
  }
  // the element stored into on the runs before the failing one
  EXPECT_EQ(Num("A(0)"), 1);
  EXPECT_EQ(Num("A(2)"), 2);
}

// Rounding to an int, halves away from zero, bound (as a subscript and as
// an operand) and typed, at the edges of the int range too.
TEST_F(BoundNumbers, RoundingToAnInt) {
  struct Case {
    float x;
    int rounded;
  } cases[] = {{0.5f, 1},  {-0.5f, -1}, {2.5f, 3},   {-2.5f, -3}, {0.49999997f, 0}, {-0.49999997f, 0},
               {1.5f, 2},  {-0.0f, 0},  {7.0f, 7},   {8388607.5f, 8388608},    {-2147483648.0f, -2147483647 - 1},
               {2147483520.0f, 2147483520}};
  for (const Case &c : cases) {
    char x[40];
    snprintf(x, sizeof x, "%.9g", c.x);
    SCOPED_TRACE(x);
    ASSERT_EQ(RunProgram({"10 DIM A(3)", ("20 X=" + std::string(x)).c_str(), "30 FOR K=1 TO 3",
                          "40 Y=(X OR 0)", "50 A(K)=X\\1", "60 NEXT"}),
              "");
    EXPECT_EQ(Num("Y"), (float)c.rounded);
    EXPECT_EQ(Num("A(3)"), (float)c.rounded);
    EXPECT_EQ(Num("CINT(X)"), (float)c.rounded);
  }
  EXPECT_EQ(RunProgram({"10 DIM A(3)", "20 A(2)=5", "30 FOR K=1 TO 3", "40 Y=A(1.5)+A(K-0.5)", "50 NEXT"}), "");
  EXPECT_EQ(Num("Y"), 5);   // A(2) and A(3)
  for (const char *x : {"2147483648", "-2147483904", "1E38*1E38", "LOG(0)*0"}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(RunProgram({"10 FOR K=1 TO 2", (std::string("20 Y=(") + x + ") OR 0").c_str(), "30 NEXT"}),
              "Error line 20: Number too large for an integer");
  }
}

// A bound target or array found again once the variables change under it.
TEST_F(BoundNumbers, ErasedVariablesAreFoundAgain) {
  EXPECT_EQ(RunProgram({"10 DIM A(3):N=0", "20 FOR K=1 TO 3", "30 A(K)=K*10+N", "40 B=A(K)+N",
                        "50 IF K=2 THEN ERASE A:DIM A(2):N=5", "60 NEXT"}),
            "Error line 30: Array index out of bounds");
  EXPECT_EQ(Num("A(2)"), 0);   // the new array, untouched
  EXPECT_EQ(Num("B"), 20);
  EXPECT_EQ(RunProgram({"10 N=1", "20 K=K+1", "30 M=M+N*K", "40 IF K=2 THEN CLEAR:K=2:N=100", "50 IF K<3 THEN 20"}), "");
  EXPECT_EQ(Num("M"), 300);
}

// Running out of room for bound numbers forgets them all: those bound
// before are stale, and binding goes on from the start.
TEST_F(BoundNumbers, RunningOutOfRoomForgetsEveryBoundNumber) {
  ASSERT_EQ(RunProgram({"10 X=3:Y=4:Z=X*Y+SIN(X)-Y/X"}), "");
  char *p = (char *)memchr(pmemory, 'Z', PROG_SIZE) + 2;
  char *end = p + strlen(p);
  float want = Num("Z");
  auto run = [](const BoundNumber *b) {
    float f = RunNumber(b);
    ClearTempStringSpace();   // as after each statement
    return f;
  };
  Stamp first = Generations;
  const BoundNumber *b = BindNumber(p, end);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Bits(run(b)), Bits(want));
  for (int i = 0; i < 10000 && Fresh(first, ON_BOTH); i++) {
    Stamp before = Generations;
    b = BindNumber(p, end);
    ASSERT_NE(b, nullptr);
    if (Fresh(before, ON_BOTH)) {
      EXPECT_EQ(Bits(run(b)), Bits(want));
    }
  }
  EXPECT_FALSE(Fresh(first, ON_BOTH));
  Stamp now = Generations;
  b = BindNumber(p, end);
  ASSERT_TRUE(Fresh(now, ON_BOTH));
  EXPECT_EQ(Bits(run(b)), Bits(want));
}
}  // namespace

namespace {
// Two assignments whose texts share a memo slot (4096 bytes apart): one run
// once before the other's loop, then both taking turns. Every run stores
// what the text says.
TEST_F(BoundNumbers, AssignmentsSharingASlot) {
  const std::string eq(1, TKN(T_EQUAL));
  for (int pad = 0; pad < 300; pad++) {
    HarnessReset();
    ASSERT_EQ(RunLine("5 GOSUB 10:GOTO 50"), "");
    ASSERT_EQ(RunLine("10 Y=Y+7:RETURN"), "");
    for (int l = 0; l < 17; l++) ASSERT_EQ(RunLine(std::to_string(20 + l) + " REM " + std::string(230, 'x')), "");
    ASSERT_EQ(RunLine("40 REM " + std::string(pad, 'x')), "");
    ASSERT_EQ(RunLine("50 FOR K=1 TO 4:X=X*2+K:IF K>2 THEN GOSUB 10"), "");
    ASSERT_EQ(RunLine("60 NEXT"), "");
    const std::string ys = "Y" + eq + "Y", xs = "X" + eq + "X";
    char *y = (char *)memmem(pmemory, PROG_SIZE, ys.data(), ys.size());
    char *x = (char *)memmem(pmemory, PROG_SIZE, xs.data(), xs.size());
    ASSERT_TRUE(x && y);
    if ((x - y) % 4096 != 0) continue;
    EXPECT_EQ(Direct("RUN"), "");
    EXPECT_EQ(Num("X"), 26);
    EXPECT_EQ(Num("Y"), 21);
    return;
  }
  FAIL() << "no padding puts the two texts 4096 bytes apart";
}
}  // namespace
