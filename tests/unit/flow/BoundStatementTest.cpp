// Statements met again run from their bound form: an empty FOR loop that
// goes round inside its NEXT, and bound statements that fail, must come out
// as the statements read afresh do.
#include <atomic>
#include <thread>
#include "FlowTest.h"

using flowtest::Direct;
using flowtest::RunProgram;

namespace {

// An empty loop (its NEXT goes round in place) ends where the same loop
// with a statement in its body ends: the same value, rounded the same way.
TEST(BoundLoop, AnEmptyLoopEndsAsALoopWithABody) {
  const char *loops[] = {
      "FOR X = 0 TO 1 STEP 0.1",  "FOR X = 1 TO -1 STEP -0.3", "FOR X = 5 TO 1", "FOR X = 1 TO 100000",
      "FOR X = 0.5 TO 2.5 STEP 0.7", "FOR X = -3 TO -3",
  };
  for (const char *loop : loops) {
    SCOPED_TRACE(loop);
    std::string head = std::string("10 ") + loop;
    ASSERT_EQ(RunProgram({(head + ": N = N + 1").c_str(), "20 NEXT"}), "");
    float body = Num("X");
    ASSERT_EQ(RunProgram({head.c_str(), "20 NEXT X"}), "");
    EXPECT_EQ(Num("X"), body);
    ASSERT_EQ(RunProgram({(head + ": NEXT").c_str()}), "");
    EXPECT_EQ(Num("X"), body);
  }
  // nested, the inner one empty; and NEXT naming both
  EXPECT_EQ(RunProgram({"10 FOR I = 1 TO 3: FOR J = I TO 4: NEXT J: N = N + J: NEXT I"}), "");
  EXPECT_EQ(Num("N * 10 + I"), 154);
  EXPECT_EQ(RunProgram({"10 FOR I = 1 TO 3: FOR J = I TO 4: NEXT J, I"}), "");
  EXPECT_EQ(Num("J * 10 + I"), 54);
}

// A loop whose body is one assignment goes round in its NEXT: the same
// stores, the same values at the end, and a failing store fails in its own
// line, with CONTINUE going on after it.
TEST(BoundLoop, ALoopOfOneAssignmentEndsAsALongerBody) {
  struct Case {
    const char *loop, *body, *longer, *next;
  };
  const Case cases[] = {
      {"10 FOR I = 0 TO 8 STEP 3", "20 F(I) = I / 2", "20 F(I) = I / 2: N = N", "30 NEXT I"},
      {"10 FOR I = 9 TO 1 STEP -2.5", "20 F(I) = A", "20 F(I) = A: N = N", "30 NEXT I"},
      {"10 FOR I = 1 TO 0", "20 F(I) = 7", "20 F(I) = 7: N = N", "30 NEXT I"},
      {"10 FOR I = 1 TO 9", "20 F(I) = 1: NEXT I", "20 F(I) = 1: N = N: NEXT I", "30 END"},
  };
  const char *sum = "F(0)+F(1)*2+F(2)*3+F(3)*4+F(4)*5+F(5)*6+F(6)*7+F(7)*8+F(8)*9+F(9)*10+I*100";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_EQ(RunProgram({"5 DIM F(10): A = 3", c.loop, c.longer, c.next}), "");
    float want = Num(sum);
    ASSERT_EQ(RunProgram({"5 DIM F(10): A = 3", c.loop, c.body, c.next}), "");
    EXPECT_EQ(Num(sum), want);
  }
  EXPECT_EQ(RunProgram({"10 DIM F(10)", "20 FOR I = 0 TO 20", "30 F(I) = 1", "40 NEXT I", "50 W = 4"}),
            "Error line 30: Array index out of bounds");
  EXPECT_EQ(Num("I * 10 + F(10)"), 111);
  // the error emptied the loops: CONTINUE goes on at the NEXT, which finds none
  EXPECT_EQ(Direct("CONTINUE"), "Error line 40: Cannot find a matching FOR");
  EXPECT_EQ(Num("I"), 11);
}

// Ctrl-C while an empty loop goes round stops it at once, and CONTINUE
// takes it up where it stopped.
TEST(BoundLoop, CtrlCStopsAnEmptyLoopWhereItIs) {
  ASSERT_EQ(RunProgram({"10 Z = 0", "20 FOR I = 1 TO 16000000", "30 NEXT I", "40 Z = 1"}), "");
  ASSERT_EQ(Num("I"), 16000001);
  // I is the second variable made: stop once it has gone round a while
  ASSERT_EQ(Direct("I = 0"), "");
  std::atomic<bool> done{false};
  std::thread user([&] {
    volatile float *i = &vartbl[1].val.f;
    while (!done && !(*i > 1000)) {
    }
    OVAbort = 1;
  });
  EXPECT_EQ(Direct("RUN"), "");
  done = true;
  user.join();
  OVAbort = 0;
  float stopped = Num("I");
  EXPECT_GT(stopped, 1000);
  EXPECT_LT(stopped, 16000000);
  EXPECT_EQ(Num("Z"), 0);
  EXPECT_EQ(Direct("CONTINUE"), "");
  EXPECT_EQ(Num("I"), 16000001);
  EXPECT_EQ(Num("Z"), 1);
}

// A bound statement that fails fails in its own line, and CONTINUE goes on
// after it, as after the statement read afresh.
TEST(BoundStatement, AFailureLeavesTheNextStatementToContinue) {
  struct Case {
    std::initializer_list<const char *> lines;
    const char *error;
    float w;   // W once CONTINUE has run on
  };
  const Case cases[] = {
      {{"10 X = 2", "20 X = X - 1", "30 IF 1 / X THEN 20", "40 W = 4"}, "Error line 30: Divide by zero", 4},
      {{"10 GOSUB 30", "20 GOTO 30", "30 RETURN", "40 W = 4"}, "Error line 30: No GOSUB to return to", 4},
      {{"10 FOR N = 1 TO 2", "20 ON 300 * (N - 1) GOTO 40: W = W + 1", "30 NEXT", "40 END"},
       "Error line 20: Number out of range", 2},
      {{"10 FOR N = 2 TO 0 STEP -1", "20 ON 2 / N GOTO 40, 40: W = W + 1", "30 END", "40 NEXT"},
       "Error line 20: Divide by zero", 1},
      {{"10 FOR N = 1 TO 2", "20 FOR I = 1 TO 2 / (2 - N): W = W + 1: NEXT I", "30 NEXT N"},
       "Error line 20: Divide by zero", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(RunProgram(c.lines), c.error);
    Direct("CONTINUE");
    EXPECT_EQ(Num("W"), c.w);
  }
}

// ON's lines are found when taken: a missing one fails only then, every time.
TEST(BoundStatement, OnFindsEachLineWhenTaken) {
  EXPECT_EQ(RunProgram({"10 FOR N = 0 TO 4", "20 ON N MOD 2 GOSUB 100, 999", "30 NEXT", "40 END", "100 C = C + 1: RETURN"}), "");
  EXPECT_EQ(Num("C"), 2);
  EXPECT_EQ(RunProgram({"10 FOR N = 0 TO 4", "20 ON N MOD 3 GOSUB 100, 999", "30 NEXT", "40 END", "100 C = C + 1: RETURN"}),
            "Error line 20: Invalid line number");
  EXPECT_EQ(Num("N * 10 + C"), 21);
  EXPECT_EQ(Direct("GOTO 20"), "Error line 20: Invalid line number");
}

// CLEAR and ERASE end the loops on what they take away: a NEXT after them
// finds no loop (bound or read afresh, with or without a name) instead of
// stepping storage another variable now owns. A loop goes on only where a
// NEXT names it and its name was made again in the same place; loops on
// anything else go on.
TEST(BoundLoop, ClearAndEraseLeaveALoopOnlyANumberToStep) {
  struct Case {
    std::initializer_list<const char *> lines;
    const char *error;
    const char *check;   // an expression, and its value afterwards
    float value;
  };
  const Case cases[] = {
      {{"10 FOR N = 1 TO 3: CLEAR: K = 2: N = 100: NEXT N"}, "Error line 10: Cannot find a matching FOR", "K * 1000 + N", 2100},
      {{"10 FOR I = 1 TO 3: CLEAR: K = 1: I = 5: NEXT I"}, "Error line 10: Cannot find a matching FOR", "I * 10 + K", 51},
      // a bare NEXT steps whatever number holds the loop's place
      {{"10 FOR I = 1 TO 3: CLEAR: I = 3", "20 NEXT"}, "", "I", 4},
      {{"10 FOR N = 1 TO 3: CLEAR: K = 3: N = 100", "20 NEXT"}, "", "K * 1000 + N", 4100},
      // bound first: the second pass clears
      {{"10 FOR I = 1 TO 3: IF I = 2 THEN CLEAR", "20 J = 7: NEXT"}, "", "J", 8},
      // a place that is free, or holds a string or an array, is not stepped
      {{"10 FOR I = 1 TO 3: CLEAR", "20 NEXT"}, "Error line 20: Cannot find a matching FOR", "7", 7},
      {{"10 FOR I = 1 TO 3: CLEAR: A$ = \"xy\"", "20 NEXT"}, "Error line 20: Cannot find a matching FOR", "LEN(A$)", 2},
      {{"10 FOR I = 1 TO 3: CLEAR: DIM B(4): B(4) = 6", "20 NEXT"}, "Error line 20: Cannot find a matching FOR", "B(4)", 6},
      {{"10 DIM A(5): FOR A(2) = 1 TO 3: ERASE A: DIM B(5): NEXT"}, "Error line 10: Cannot find a matching FOR", "B(2)", 0},
      {{"10 DIM A(5), C(5): FOR C(2) = 1 TO 3: ERASE A: DIM A(5): NEXT"}, "", "C(2)", 4},
      {{"10 DIM A(5): FOR I = 1 TO 3: FOR A(1) = 1 TO 2: ERASE A: DIM A(5): NEXT I"}, "", "I * 10 + A(1)", 40},
      {{"10 DIM A(5): FOR I = 1 TO 3: ERASE A: DIM A(5): NEXT"}, "", "I", 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(*c.lines.begin());
    EXPECT_EQ(RunProgram(c.lines), c.error);
    EXPECT_EQ(Num(c.check), c.value);
  }
}

}  // namespace
