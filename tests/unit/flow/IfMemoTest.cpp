// A single-line IF met again runs from what it remembered: both outcomes,
// a changed condition, an edited program and a missing target line must
// all come out as on the first reading.
#include "FlowTest.h"

using flowtest::Direct;
using flowtest::RunProgram;

namespace {
TEST(IfAgain, BothOutcomesAndEdits) {
  EXPECT_EQ(RunProgram({"10 K = K + 1", "20 IF K MOD 3 = 0 THEN 50", "30 A = A + 1", "40 IF K < 30 THEN 10",
                        "45 END", "50 B = B + 1", "60 IF K < 30 THEN 10"}),
            "");
  EXPECT_EQ(Num("A * 100 + B"), 2010);
  // the target line moves: the remembered jump must follow the edit
  EXPECT_EQ(RunLine("50"), "");
  EXPECT_EQ(RunLine("55 B = B + 1000"), "");
  EXPECT_EQ(RunLine("50 GOTO 55"), "");
  EXPECT_EQ(Direct("RUN"), "");
  EXPECT_EQ(Num("B"), 10000);
  // a missing target fails every time it is taken, and only then
  EXPECT_EQ(RunLine("50"), "");
  EXPECT_EQ(Direct("RUN"), "Error line 20: Invalid line number");
  EXPECT_EQ(Direct("K = 0"), "");
  EXPECT_EQ(Direct("GOTO 10"), "Error line 20: Invalid line number");
}
}  // namespace
