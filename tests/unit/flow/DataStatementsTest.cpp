// READ/DATA/RESTORE, DIM, ERASE, OPTION, TRON/TROFF, CLEAR, NEW, CONTINUE,
// ERROR, and the time keywords that need no clock.
#include "FlowTest.h"

using flowtest::Direct;
using flowtest::RunProgram;

namespace {

TEST(ReadData, ItemsInProgramOrder) {
  EXPECT_EQ(RunProgram({"10 DATA 1, 2*3", "20 READ A, B, C$, D$", "30 DATA \"x, y\", \"z", "40 READ E"}),
            "Error line 40: No more DATA to read");
  // 1 * 10 + 6 = 16. The variables outlive the error stop, because Direct resets nothing after a
  // run.
  EXPECT_EQ(Num("A * 10 + B"), 16);
  EXPECT_EQ(Str("C$"), "x, y");
  EXPECT_EQ(Str("D$"), "z");
  EXPECT_EQ(RunProgram({"10 DATA 7, 8", "20 READ A, B: RESTORE: READ C"}), "");
  EXPECT_EQ(Num("C"), 7);   // the first item again, in the first line
}

TEST(ReadData, AcrossStatementsAndLines) {
  // S gathers the items as decimal digits (1, 12, 123, ...), so a skipped, repeated or misplaced
  // item changes the result. The DATA lines stand after the loop that reads them. The number 256
  // is stored as the bytes 1 and 0, so a zero byte there must not be taken for the end of a line.
  EXPECT_EQ(RunProgram({"10 FOR I = 1 TO 5: READ V: S = S * 10 + V: NEXT", "20 DATA 1: DATA 2, 3", "256 DATA 4", "257 DATA 5"}), "");
  EXPECT_EQ(Num("S"), 12345);
  EXPECT_EQ(RunProgram({"10 FOR I = 1 TO 6: READ V: S = S * 10 + V: IF I = 3 THEN RESTORE", "20 NEXT",
                        "30 DATA 1, 2: DATA 3", "40 DATA 4"}),
            "");
  EXPECT_EQ(Num("S"), 123123);   // RESTORE in the middle starts again from the top
  EXPECT_EQ(RunProgram({"10 READ A$, B", "20 DATA abc def, -4"}), "");
  EXPECT_EQ(Str("A$"), "abcdef");   // unquoted items lose their spaces
  EXPECT_EQ(Num("B"), -4);
}

TEST(ReadData, Errors) {
  EXPECT_EQ(RunProgram({"10 READ"}), "Error line 10: No variables to read");
  EXPECT_EQ(RunProgram({"10 READ A,,B"}), "Error line 10: Expected a comma");
  EXPECT_EQ(RunProgram({"10 READ A", "20 DATA 1/0"}), "Error line 20: Divide by zero");   // reported at the DATA
  EXPECT_EQ(RunProgram({"10 READ A, B", "20 DATA 1,"}), "Error line 20: Invalid syntax");
  EXPECT_EQ(RunProgram({"10 RESTORE 10"}), "Error line 10: Unexpected text");
}

TEST(Dim, DeclaresAndRefuses) {
  // The bound in DIM is itself a valid index: A(3) and B$(2, 2) can be assigned.
  EXPECT_EQ(RunProgram({"10 DIM A(3), B$(2, 2)", "20 A(3) = 5: B$(2, 2) = \"q\""}), "");
  EXPECT_EQ(Num("A(3)"), 5);
  // Direct does not reset the machine, so the arrays of the program above still exist. That is why
  // a smaller A is refused here and why OPTION BASE comes too late below.
  EXPECT_EQ(Direct("DIM A(2)"), "Error: Cannot re dimension array");
  EXPECT_EQ(Direct("DIM"), "Error: Invalid syntax");
  EXPECT_EQ(Direct("DIM C(1),"), "Error: Invalid syntax");
  EXPECT_EQ(Direct("OPTION BASE 1"), "Error: OPTION BASE must preceed DIM");
}

TEST(Option, BaseErrorPromptAndUnknown) {
  // OPTION BASE is refused once an array exists, so the machine has to be cleared of earlier
  // arrays first.
  HarnessReset();
  EXPECT_EQ(Direct("OPTION BASE 2"), "Error: Number out of range");
  EXPECT_EQ(Direct("OPTION BASE 1"), "");
  EXPECT_EQ(OptionBase, 1);
  EXPECT_EQ(Direct("DIM A(2): A(1) = 4"), "");
  EXPECT_EQ(Direct("A(0) = 1"), "Error: Invalid array dimension");
  EXPECT_EQ(Direct("OPTION error continue"), "");
  EXPECT_EQ(OptionErrorAbort, 0);
  EXPECT_EQ(Direct("OPTION ERROR ABORT"), "");
  EXPECT_EQ(OptionErrorAbort, 1);
  EXPECT_EQ(Direct("OPTION ERROR MAYBE"), "Error: OPTION ERROR must be CONTINUE or ABORT");
  EXPECT_EQ(Direct("OPTION COLOUR 1"), "Error: Unrecognised option");
  EXPECT_EQ(Direct("OPTION PROMPT 1 + 2"), "Error: Expected a string");
  // The limit lies between 46 and 47 characters inside the quotes, which makes 48 and 49 for the
  // expression with its quotes.
  EXPECT_EQ(Direct("OPTION PROMPT \"" + std::string(47, 'x') + "\""), "Error: Prompt string is too long");
  EXPECT_EQ(Direct("OPTION PROMPT \"" + std::string(46, 'x') + "\""), "");
  // TIME$ is set after the prompt, yet the prompt shows the new time, because the expression is
  // worked out when the prompt is fetched.
  EXPECT_EQ(Direct("OPTION PROMPT TIME$ + \"> \""), "");
  EXPECT_EQ(Direct("TIME$ = \"12:34:56\""), "");
  EXPECT_STREQ(getCstring(PromptString), "12:34:56> ");   // the expression is kept, not its value
  EXPECT_EQ(Direct("OPTION PROMPT \"> \""), "");
}

TEST(Erase, FreesArraysOnly) {
  HarnessReset();
  EXPECT_EQ(Direct("A = 1: DIM B(99), C$(1)"), "");
  // Taken after C$ is allocated, so the difference below is B alone: indexes 0 to 99 are 100
  // elements of 4 bytes, 400 in total.
  int used = HeapUsed;
  EXPECT_EQ(Direct("ERASE B"), "");
  EXPECT_EQ(HeapUsed, used - 400);
  EXPECT_EQ(Direct("X = B(1)"), "Error: Array must be dimensioned first");
  EXPECT_EQ(Direct("DIM B(5): B(5) = 2"), "");   // may be declared again
  // A exists but is a plain variable, so ERASE does not find it, and its value 1 is still there at
  // the end.
  EXPECT_EQ(Direct("ERASE A"), "Error: Cannot find variable");
  EXPECT_EQ(Direct("ERASE C$, B"), "");
  EXPECT_EQ(Direct("ERASE"), "Error: Invalid syntax");
  EXPECT_EQ(Num("A"), 1);
}

TEST(Statements, TraceClearNewError) {
  HarnessReset();
  EXPECT_EQ(Direct("TRON"), "");
  EXPECT_EQ(TraceOn, 1);
  EXPECT_EQ(Direct("TROFF"), "");
  EXPECT_EQ(TraceOn, 0);
  EXPECT_EQ(Direct("TRON 1"), "Error: Unexpected text");
  // CLEAR wipes the variables but the rest of the typed line still runs, so B reads an A that is
  // back to 0.
  EXPECT_EQ(Direct("A = 5: CLEAR: B = A"), "");
  EXPECT_EQ(Num("B"), 0);
  EXPECT_EQ(Direct("ERROR \"my own\""), "Error: my own");
  EXPECT_EQ(Direct("ERROR"), "Error");
  // ERROR takes a string expression, not just a literal. Inside a program the message also gets
  // the line number.
  RunLine("10 ERROR \"in\" + \"side\"");
  EXPECT_EQ(Direct("RUN"), "Error line 10: inside");
  // The stray argument is found before anything is erased: psize is still above 1 afterwards. An
  // empty program has psize 1, as the plain NEW shows.
  EXPECT_EQ(Direct("NEW 1"), "Error: Unexpected text");
  EXPECT_GT(psize, 1);
  EXPECT_EQ(Direct("NEW"), "");
  EXPECT_EQ(psize, 1);
}

TEST(Continue, FromProgramStopsOnly) {
  EXPECT_EQ(RunProgram({"10 A = 1: B = 1 / 0: C = 1", "20 D = 1"}), "Error line 10: Divide by zero");
  EXPECT_EQ(Direct("CONTINUE"), "");
  EXPECT_EQ(Num("A + C + D"), 3);
  // A stop inside a typed line leaves nothing to resume.
  EXPECT_EQ(Direct("X = 1 / 0: Y = 1"), "Error: Divide by zero");
  // nextstmt pointed into tknbuf, which the next typed line overwrites, so Direct set
  // ContinuePoint to null.
  EXPECT_EQ(Direct("CONTINUE"), "Error: Cannot continue, program changed");
  EXPECT_EQ(Direct("END: Y = 1"), "");
  EXPECT_EQ(Direct("CONTINUE"), "Error: Cannot continue, program changed");
  EXPECT_EQ(Num("Y"), 0);
  // A program line typed in forgets the continue point.
  EXPECT_EQ(RunProgram({"10 END", "20 A = 1"}), "");
  RunLine("30 B = 1");
  EXPECT_EQ(Direct("CONTINUE"), "Error: Cannot continue, program changed");
  EXPECT_EQ(RunProgram({"10 CONTINUE"}), "Error line 10: Statement can only be run from the command prompt");
}

TEST(Clock, DateAndTimeAssignments) {
  struct Row {
    const char *stmt, *error, *date, *time;
  };
  // A null date or time means that value is not checked. Dates are day first, and a two-digit year
  // 11 becomes 2011. The day is held to 1 to 31 and the month to 1 to 12 without regard to the
  // month's length, so 31-2 is accepted. The time limits are inclusive: 24:60:60 passes, while
  // hour 25 and minute 61 fail.
  const Row rows[] = {
      {"DATE$ = \"1/2/11\"", "", "01-02-2011", nullptr},
      {"DATE$ = \"31-2-2011\"", "", "31-02-2011", nullptr},
      {"DATE$ = \"5-11-1999\"", "", "05-11-1999", nullptr},
      {"DATE$ = \"1-2\"", "Error: Invalid syntax", nullptr, nullptr},
      {"DATE$ = \"32-1-2011\"", "Error: Invalid date", nullptr, nullptr},
      {"DATE$ = \"1-13-2011\"", "Error: Invalid date", nullptr, nullptr},
      {"DATE$ = \"0-1-2011\"", "Error: Invalid date", nullptr, nullptr},
      {"DATE$ \"1-1-11\"", "Error: Invalid syntax", nullptr, nullptr},
      {"TIME$ = \"10\"", "", nullptr, "10:00:00"},
      {"TIME$ = \"10:30\"", "", nullptr, "10:30:00"},
      {"TIME$ = \"24:60:60\"", "", nullptr, "24:60:60"},
      {"TIME$ = \"10:\"", "Error: Invalid syntax", nullptr, nullptr},
      {"TIME$ = \"1:2:3:\"", "Error: Invalid syntax", nullptr, nullptr},
      {"TIME$ = \"25\"", "Error: Invalid time", nullptr, nullptr},
      {"TIME$ = \"1:61\"", "Error: Invalid time", nullptr, nullptr},
  };
  HarnessReset();
  for (const Row &r : rows) {
    SCOPED_TRACE(r.stmt);
    EXPECT_EQ(Direct(r.stmt), r.error);
    if (r.date) {
      EXPECT_EQ(Str("DATE$"), r.date);
    }
    if (r.time) {
      EXPECT_EQ(Str("TIME$"), r.time);
    }
  }
}

TEST(Clock, TimerAssignment) {
  HarnessReset();
  // The fraction is cut off, not rounded: 5000.7 is stored as 5000.
  EXPECT_EQ(Direct("TIMER = 5000.7"), "");
  EXPECT_EQ(mSecTimer, 5000u);
  EXPECT_EQ(Num("TIMER"), 5000);
  EXPECT_EQ(Direct("TIMER 5"), "Error: Invalid syntax");
}

}  // namespace
