// GOTO, GOSUB, ON, IF in both forms, FOR/NEXT, DO/LOOP, WHILE/WEND, EXIT.
#include "FlowTest.h"

using flowtest::Direct;
using flowtest::RunProgram;

namespace {

// Runs small BASIC programs and checks branching and looping statements by the error line and the
// variables they leave behind. The table tests hand Case rows to Check, whose expression often
// packs several results into decimal digits, as in A * 10 + B; the sums count on variables
// starting at zero in each case. The tests with generated, edited or typed lines drive RunLine and
// Direct themselves, and there the program and variables carry over between calls.
struct Case {
  const char *what;
  // The list does not own its array of strings, which lives only as long as the table holding the
  // Case, so a Case copied out must not outlive that table.
  std::initializer_list<const char *> program;
  const char *error;        // the error line, "" for none
  // Null skips the value check, for rows where only the error matters.
  const char *expr;         // then this expression
  float value;              // has this value
};

void Check(const Case &c) {
  SCOPED_TRACE(c.what);
  EXPECT_EQ(RunProgram(c.program), c.error);
  if (c.expr) {
    EXPECT_EQ(Num(c.expr), c.value);
  }
}

TEST(ForNext, Loops) {
  const Case cases[] = {
      {"zero passes", {"10 FOR I = 1 TO 0: A = A + 1: NEXT", "20 B = 1"}, "", "A * 10 + B + I * 100", 101},
      {"counting down", {"10 FOR I = 3 TO 1 STEP -1: A = A * 10 + I: NEXT I"}, "", "A", 321},
      {"variable past the limit", {"10 FOR I = 1 TO 3: NEXT"}, "", "I", 4},
      {"fractional step", {"10 FOR X = 0 TO 1 STEP 0.25: N = N + 1: NEXT"}, "", "N", 5},
      {"start stored before the limit is read", {"10 I = 9: FOR I = 1 TO I + 1: N = N + 1: NEXT"}, "", "N", 2},
      {"NEXT J, I closes J then steps I",
       {"10 FOR I = 1 TO 2", "20 FOR J = 1 TO 3", "30 C = C + 1", "40 NEXT J, I"}, "", "C * 10 + I", 63},
      {"nested, bare NEXTs",
       {"10 FOR I = 1 TO 3: FOR J = 1 TO I: C = C + 1: NEXT: NEXT"}, "", "C", 6},
      {"NEXT naming an outer loop drops the inner one",
       {"10 FOR I = 1 TO 2", "20 FOR J = 1 TO 5", "30 C = C + 1", "40 NEXT I"}, "", "C", 2},
      {"re-running a FOR left by GOTO takes no new slot",
       {"10 N = N + 1", "20 FOR I = 1 TO 2", "30 IF N < 40 THEN 10", "40 NEXT"}, "", "N", 40},
      {"STEP 0 never ends by itself", {"10 FOR I = 1 TO 2 STEP 0: N = N + 1: IF N = 50 THEN 30", "20 NEXT", "30 END"}, "", "N * 10 + I", 501},
      {"a lowercase NEXT variable matches", {"10 FOR Idx = 1 TO 2: NEXT idx"}, "", "idx", 3},
      {"the variable made again inside the loop", {"10 FOR I = 1 TO 5: CLEAR: I = 5: NEXT I"}, "", "I", 6},
  };
  for (const Case &c : cases) Check(c);
}

TEST(ForNext, Errors) {
  const Case cases[] = {
      {"no NEXT", {"10 FOR I = 1 TO 2", "20 A = 1"}, "Error line 10: FOR without matching NEXT", nullptr, 0},
      {"misplaced TO", {"10 FOR I = 1, 2: NEXT"}, "Error line 10: FOR with misplaced = or TO", nullptr, 0},
      {"not STEP", {"10 FOR I = 1 TO 2 TO 3: NEXT"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"string variable", {"10 FOR A$ = 1 TO 2: NEXT"}, "Error line 10: Numeric variable required", nullptr, 0},
      {"NEXT with no loop", {"10 I = 1: NEXT I"}, "Error line 10: Cannot find a matching FOR", nullptr, 0},
      {"NEXT of an unknown variable", {"10 FOR I = 1 TO 2: NEXT Q"}, "Error line 10: Cannot find variable", nullptr, 0},
      {"NEXT list without commas", {"10 FOR I = 1 TO 2: NEXT I J"}, "Error line 10: Cannot find variable", nullptr, 0},
      {"NEXT list with a doubled comma", {"10 FOR I = 1 TO 2: NEXT I,,I"}, "Error line 10: Illegal character in variable", nullptr, 0},
      {"the variable cleared inside the loop", {"10 FOR I = 1 TO 2: CLEAR: NEXT I"}, "Error line 10: Cannot find variable", nullptr, 0},
      {"its entry taken by another name", {"10 FOR I = 1 TO 2: CLEAR: J = 1: NEXT I"}, "Error line 10: Cannot find variable", nullptr, 0},
      {"bare NEXT in a THEN branch is not the one found",
       {"10 FOR I = 1 TO 2", "20 IF 1 THEN NEXT", "30 NEXT"}, "Error line 20: Cannot find a matching FOR", nullptr, 0},
  };
  for (const Case &c : cases) Check(c);
}

TEST(ForNext, TwentyNestedLoopsAndNoMore) {
  auto run = [&](int depth) {
    HarnessReset();
    for (int i = 0; i < depth; i++) RunLine(std::to_string(10 + i) + " FOR V" + std::to_string(i) + " = 1 TO 1");
    RunLine("100 N = N + 1");
    for (int i = depth - 1; i >= 0; i--) RunLine(std::to_string(200 + depth - i) + " NEXT V" + std::to_string(i));
    return Direct("RUN");
  };
  EXPECT_EQ(run(20), "");
  EXPECT_EQ(Num("N"), 1);
  EXPECT_EQ(run(21), "Error line 30: Too many nested FOR loops");
}

TEST(Gosub, CallsReturnsAndLimits) {
  // 250 calls may be open at once: N is raised before each GOSUB, so it reads 251 when the 251st
  // is refused. The END after a GOSUB keeps the main line from running on into the subroutine.
  const Case cases[] = {
      {"return continues after the GOSUB on the same line",
       {"10 GOSUB 100: A = A + 1: END", "100 A = 10: RETURN"}, "", "A", 11},
      {"computed target", {"10 L = 100: GOSUB L: END", "100 A = 7: RETURN"}, "", "A", 7},
      {"no GOSUB", {"10 RETURN"}, "Error line 10: No GOSUB to return to", nullptr, 0},
      {"251st nested GOSUB", {"10 N = N + 1: GOSUB 10"}, "Error line 10: Too many nested GOSUB", "N", 251},
      {"missing line", {"10 GOSUB 99"}, "Error line 10: Invalid line number", nullptr, 0},
      {"RETURN takes no argument", {"10 GOSUB 20: END", "20 RETURN 5"}, "Error line 20: Unexpected text", nullptr, 0},
  };
  for (const Case &c : cases) Check(c);
}

// After a return, a loop-back or a skipped block, an error names the line
// that is really running.
TEST(Gosub, ErrorsNameTheLineReturnedTo) {
  EXPECT_EQ(RunProgram({"10 GOSUB 100: A = 1 / 0", "100 RETURN"}), "Error line 10: Divide by zero");
  EXPECT_EQ(RunProgram({"10 FOR I = 1 TO 2: IF I = 2 THEN A = 1 / 0", "20 NEXT"}), "Error line 10: Divide by zero");
  EXPECT_EQ(RunProgram({"10 IF 0 THEN", "20 ELSE: A = 1 / 0"}), "Error line 20: Divide by zero");
  EXPECT_EQ(RunProgram({"10 FOR I = 1 TO 0", "20 NEXT: A = 1 / 0"}), "Error line 20: Divide by zero");
}

TEST(On, GotoAndGosub) {
  // The selector is rounded, so 1.6 takes the second target. A value up to 255 with no matching
  // target goes on at the next statement, as 0 and 3 do here, while -1 and 256 are errors.
  const Case cases[] = {
      {"second target", {"10 ON 2 GOTO 100, 200", "100 A = 1: END", "200 A = 2"}, "", "A", 2},
      {"gosub returns", {"10 ON 1 GOSUB 100: A = A + 1: END", "100 A = 5: RETURN"}, "", "A", 6},
      {"0 falls through", {"10 ON 0 GOTO 100, 200: A = 9: END", "100 END", "200 END"}, "", "A", 9},
      {"past the list falls through", {"10 ON 3 GOTO 100, 200: A = 9: END", "100 END", "200 END"}, "", "A", 9},
      {"rounded selector", {"10 ON 1.6 GOTO 100, 200", "100 A = 1: END", "200 A = 2"}, "", "A", 2},
      {"negative", {"10 ON -1 GOTO 100"}, "Error line 10: Number out of range", nullptr, 0},
      {"above 255", {"10 ON 256 GOTO 100"}, "Error line 10: Number out of range", nullptr, 0},
      {"no GOTO", {"10 ON 1 PRINT 100"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"missing target line", {"10 ON 1 GOTO 99"}, "Error line 10: Invalid line number", nullptr, 0},
  };
  for (const Case &c : cases) Check(c);
}

TEST(If, SingleLine) {
  // Without an ELSE, the statements after the colon belong to the THEN branch, so a false test
  // skips them: A stays 0 and B = 3 gives 3. With an ELSE, the colon ends the ELSE part and what
  // follows runs either way: B = 3 is reached when the test is false, giving 23, and also when it
  // is true, giving 13. An ELSE pairs with the nearest IF, so A = 1 and B = 0 set C to 2.
  const Case cases[] = {
      {"THEN line", {"10 IF 1 THEN 100", "20 A = 1: END", "100 A = 2"}, "", "A", 2},
      {"GOTO line", {"10 IF 1 GOTO 100", "20 A = 1: END", "100 A = 2"}, "", "A", 2},
      {"false skips the rest of the line", {"10 IF 0 THEN A = 1: A = 2", "20 B = 3"}, "", "A * 10 + B", 3},
      {"true runs the rest of the line", {"10 IF 1 THEN A = 1: B = 2"}, "", "A * 10 + B", 12},
      {"ELSE branch and the rest of its line", {"10 IF 0 THEN A = 1 ELSE A = 2: B = 3"}, "", "A * 10 + B", 23},
      {"true with ELSE runs only THEN", {"10 IF 1 THEN A = 1 ELSE A = 2: B = 3"}, "", "A * 10 + B", 13},
      {"ELSE line", {"10 IF 0 THEN 20 ELSE 100", "20 A = 1: END", "100 A = 2"}, "", "A", 2},
      {"ELSE belongs to the inner IF", {"10 A = 1: B = 0: IF A THEN IF B THEN C = 1 ELSE C = 2"}, "", "C", 2},
      {"outer false skips the inner IF and its ELSE", {"10 IF 0 THEN IF 1 THEN C = 1 ELSE C = 2", "20 D = 1"}, "", "C + D", 1},
      {"ELSE IF chain", {"10 X = 2: IF X = 1 THEN C = 1 ELSE IF X = 2 THEN C = 2 ELSE C = 3"}, "", "C", 2},
      {"a GOTO in a THEN with ELSE", {"10 IF 1 THEN GOTO 100 ELSE A = 1", "20 END", "100 A = 5"}, "", "A", 5},
      {"no THEN", {"10 IF 1 PRINT"}, "Error line 10: IF without THEN", nullptr, 0},
      {"THEN, ELSE, then junk", {"10 IF 1 THEN A = 1 THEN 2"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"two ELSE", {"10 IF 1 THEN A = 1 ELSE A = 2 ELSE A = 3"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"nothing between THEN and ELSE, true", {"10 IF 1 THEN ELSE A = 1"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"nothing between THEN and ELSE, false", {"10 IF 0 THEN ELSE A = 1"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"nothing between THEN and a final ELSE", {"10 IF 1 THEN ELSE"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"nothing between GOTO and ELSE", {"10 IF 1 GOTO ELSE"}, "Error line 10: Invalid syntax", nullptr, 0},
  };
  for (const Case &c : cases) Check(c);
}

TEST(If, Blocks) {
  const Case cases[] = {
      {"true runs to ELSE, then skips to ENDIF",
       {"10 IF 1 THEN", "20 A = 1", "30 ELSE", "40 A = 2", "50 ENDIF", "60 B = 1"}, "", "A * 10 + B", 11},
      {"false runs the ELSE part",
       {"10 IF 0 THEN", "20 A = 1", "30 ELSE", "40 A = 2", "50 ENDIF", "60 B = 1"}, "", "A * 10 + B", 21},
      {"ELSEIF chain picks the first true one",
       {"10 X = 3", "20 IF X = 1 THEN", "30 A = 1", "40 ELSEIF X = 3 THEN", "50 A = 3", "60 ELSEIF X > 2 THEN",
        "70 A = 4", "80 ELSE", "90 A = 5", "100 ENDIF"}, "", "A", 3},
      {"all false, no ELSE", {"10 IF 0 THEN", "20 A = 1", "30 ELSEIF 0 THEN", "40 A = 2", "50 ENDIF: B = 1"}, "", "A + B", 1},
      {"nested blocks are skipped whole",
       {"10 IF 0 THEN", "20 IF 1 THEN", "30 A = 1", "40 ELSE", "50 A = 2", "60 ENDIF", "70 A = 3", "80 ELSE", "90 B = 1",
        "100 ENDIF"}, "", "A * 10 + B", 1},
      {"a single-line IF inside a skipped block does not nest",
       {"10 IF 0 THEN", "20 IF 1 THEN A = 1", "30 ELSE", "40 B = 1", "50 ENDIF"}, "", "A * 10 + B", 1},
      {"a block opener with a comment", {"10 IF 0 THEN ' note", "20 A = 1", "30 ENDIF: B = 1"}, "", "A * 10 + B", 1},
      {"on one line", {"10 IF 0 THEN: A = 1: ELSE: A = 2: ENDIF: B = 1"}, "", "A * 10 + B", 21},
      {"no ENDIF", {"10 IF 0 THEN", "20 A = 1"}, "Error line 10: Multiline IF without matching ENDIF", nullptr, 0},
      {"ELSE in the flow with no ENDIF", {"10 IF 1 THEN", "20 ELSE"}, "Error line 20: Multiline IF without matching ENDIF", nullptr, 0},
      {"ELSEIF with a statement after THEN",
       {"10 IF 0 THEN", "20 ELSEIF 1 THEN A = 1", "30 ENDIF"}, "Error line 20: Unexpected text", nullptr, 0},
      {"ELSE with text", {"10 IF 1 THEN", "20 ELSE A = 1", "30 ENDIF"}, "Error line 20: Unexpected text", nullptr, 0},
  };
  for (const Case &c : cases) Check(c);
}

TEST(DoLoop, Forms) {
  const Case cases[] = {
      {"DO WHILE false: no passes", {"10 DO WHILE 0", "20 A = A + 1", "30 LOOP", "40 B = 1"}, "", "A * 10 + B", 1},
      {"DO WHILE counts", {"10 DO WHILE A < 5: A = A + 1: LOOP"}, "", "A", 5},
      {"LOOP UNTIL runs at least once", {"10 DO: A = A + 1: LOOP UNTIL 1"}, "", "A", 1},
      {"LOOP WHILE", {"10 DO: A = A + 1: LOOP WHILE A < 7"}, "", "A", 7},
      {"WHILE WEND", {"10 WHILE A < 3", "20 A = A + 1", "30 WEND"}, "", "A", 3},
      {"nested DO and WHILE",
       {"10 DO WHILE I < 3: I = I + 1: J = 0", "20 WHILE J < I: J = J + 1: C = C + 1: WEND", "30 LOOP"}, "", "C", 6},
      {"EXIT leaves the innermost DO",
       {"10 DO", "20 DO: N = N + 1: IF N > 2 THEN EXIT", "30 LOOP", "40 M = M + 1: IF M < 4 THEN N = 0: LOOP", "50 B = 1"},
       "", "M * 10 + B", 41},
      {"EXIT FOR", {"10 FOR I = 1 TO 10: IF I = 3 THEN EXIT FOR", "20 NEXT: A = I"}, "", "A", 3},
      {"re-entering a DO by GOTO takes no new slot", {"10 N = N + 1: DO: IF N < 30 THEN 10", "20 LOOP UNTIL 1"}, "", "N", 30},
      {"DO WHILE with LOOP UNTIL", {"10 DO WHILE 1", "20 LOOP UNTIL 1"}, "Error line 10: Matching LOOP also has an UNTIL test", nullptr, 0},
      {"DO WHILE with LOOP WHILE", {"10 DO WHILE 1: LOOP WHILE 1"}, "Error line 10: Matching LOOP also has a WHILE test", nullptr, 0},
      {"no LOOP", {"10 DO", "20 A = 1"}, "Error line 10: DO without matching LOOP", nullptr, 0},
      {"no WEND", {"10 WHILE 1", "20 LOOP"}, "Error line 10: WHILE without matching WEND", nullptr, 0},
      {"LOOP with no DO", {"10 LOOP"}, "Error line 10: LOOP without a matching DO", nullptr, 0},
      {"LOOP with another token", {"10 DO: LOOP TO 1"}, "Error line 10: Invalid syntax", nullptr, 0},
      {"EXIT with no DO", {"10 EXIT"}, "Error line 10: No DO loop is in effect", nullptr, 0},
      {"EXIT FOR with no FOR", {"10 EXIT FOR"}, "Error line 10: No FOR loop is in effect", nullptr, 0},
      {"DO WHILE inside THEN ELSE", {"10 IF 1 THEN DO WHILE 1 ELSE A = 1", "20 LOOP"}, "Error line 10: Cannot run DO WHILE inside THEN ELSE", nullptr, 0},
      {"WHILE inside THEN ELSE", {"10 IF 1 THEN WHILE 1 ELSE A = 1", "20 WEND"}, "Error line 10: Cannot run DO WHILE inside THEN ELSE", nullptr, 0},
  };
  for (const Case &c : cases) Check(c);
}

// An item is split out of its statement without its spaces; evaluating it
// must give what that copy gives, wherever the spaces stood.
TEST(Items, SpacesTakenOutOfItems) {
  const Case cases[] = {
      {"two names become one", {"10 A = 0: AB = 1: IF A B THEN C = 1"}, "", "C", 1},
      {"a name and its subscripts", {"10 DIM X(1): X(1) = 1: X = 0: IF X (1) THEN C = 1"}, "", "C", 1},
      {"digits of one number", {"10 FOR I = 1 0 TO 12: N = N + 1: NEXT"}, "", "N * 100 + I", 313},
      {"spaces between tokens", {"10 DIM F(3): F(2) = 5: I = 2: IF F( I ) = 5 AND I < 3 THEN C = 7"}, "", "C", 7},
      {"a line target in pieces", {"10 ON 1 GOTO 1 00", "20 END", "100 C = 4"}, "", "C", 4},
      {"a string and its spaces", {"10 A$ = \"a b\": IF A$ = \"a b\" THEN C = 2"}, "", "C", 2},
  };
  for (const Case &c : cases) Check(c);
}

// RND moves on at every evaluation, so it counts how often a condition ran.
TEST(DoLoop, AFalseDoWhileTestsItsConditionTwice) {
  // Both lines start from the same seed, and RND < 0 is false, so the loop makes no pass. If its
  // test draws twice, X is the third number of the sequence, the same as Y after the two draws for
  // A.
  EXPECT_EQ(RunProgram({"10 RANDOMIZE 3: DO WHILE RND < 0: LOOP: X = RND", "20 RANDOMIZE 3: A = RND + RND: Y = RND"}), "");
  EXPECT_EQ(Num("X = Y"), 1);
}

TEST(DoLoop, TwentyNestedAndNoMore) {
  auto run = [](int depth) {
    HarnessReset();
    for (int i = 0; i < depth; i++) RunLine(std::to_string(10 + i) + " DO");
    for (int i = 0; i < depth; i++) RunLine(std::to_string(100 + i) + " LOOP UNTIL 1");
    return Direct("RUN");
  };
  EXPECT_EQ(run(20), "");
  EXPECT_EQ(run(21), "Error line 30: Too many nested DO or WHILE loops");
}

// The searches are remembered; every edit of the program must be seen.
TEST(Memos, FollowProgramEdits) {
  EXPECT_EQ(RunProgram({"10 FOR I = 1 TO 3", "20 NEXT", "30 GOTO 50", "40 A = 1", "50 END"}), "");
  RunLine("20 END");     // same length, so only the edit count tells
  EXPECT_EQ(Direct("RUN"), "Error line 10: FOR without matching NEXT");
  RunLine("20 NEXT");
  RunLine("5 B = 1");    // everything moves
  EXPECT_EQ(Direct("RUN"), "");
  EXPECT_EQ(Num("I * 10 + B"), 41);
  RunLine("50");
  EXPECT_EQ(Direct("RUN"), "Error line 30: Invalid line number");
  RunLine("10 IF 0 THEN");
  RunLine("20 ENDIF");
  EXPECT_EQ(Direct("RUN"), "Error line 30: Invalid line number");
  RunLine("20 A = 2");
  EXPECT_EQ(Direct("RUN"), "Error line 10: Multiline IF without matching ENDIF");
}

TEST(Direct, LoopsInATypedLine) {
  HarnessReset();
  EXPECT_EQ(Direct("FOR I = 1 TO 4: A = A + I: NEXT"), "");
  EXPECT_EQ(Num("A"), 10);
  RunLine("100 B = B + 1: RETURN");
  // Each RETURN must come back from the stored program into the middle of the typed line, with its
  // loop still open.
  EXPECT_EQ(Direct("FOR I = 1 TO 3: GOSUB 100: NEXT"), "");
  EXPECT_EQ(Num("B"), 3);
  EXPECT_EQ(Direct("DO: C = C + 1: LOOP UNTIL C = 5"), "");
  EXPECT_EQ(Num("C"), 5);
  EXPECT_EQ(Direct("A = 1 / 0"), "Error: Divide by zero");
}

TEST(End, StopsAndContinues) {
  EXPECT_EQ(RunProgram({"10 A = 1: END: A = 2", "20 B = 1"}), "");
  EXPECT_EQ(Num("A * 10 + B"), 10);
  EXPECT_EQ(Direct("CONTINUE"), "");
  EXPECT_EQ(Num("A * 10 + B"), 21);
  EXPECT_EQ(RunProgram({"10 END 1"}), "Error line 10: Unexpected text");
}

}  // namespace
