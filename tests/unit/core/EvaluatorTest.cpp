#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Harness.h"

namespace {
class Evaluator : public ::testing::Test {
 protected:
  void SetUp() override { HarnessReset(); }
};

TEST_F(Evaluator, Numbers) {
  struct Case {
    const char *expr;
    float value;
  } cases[] = {
      {"2+3*4", 14},        {"2^3^2", 64},       {"-2^2", 4},          {"NOT 0", 1},
      {"NOT 5", 0},         {"NOT 1 = 0", 1},    {"7 \\ 2", 3},        {"-7 \\ 2", -3},
      {"7 MOD -2", 1},      {"-7 MOD 2", -1},    {"2.5 \\ 1", 3},      {"1 < 2", 1},
      {"\"B\" < \"AA\"", 1}, {"\"AB\" = \"AB\"", 1}, {"\"ab\" = \"AB\"", 0}, {"&HFF", 255},
      {"&B101", 5},         {"&O17", 15},        {"(1+2)*3", 9},       {"10-2-3", 5},
      {"6 AND 3", 2},       {"6 OR 3", 7},       {"6 XOR 3", 5},       {"1.5E3", 1500},
      {".25", 0.25f},       {"+7", 7},           {"3 >= 3", 1},        {"3 => 4", 0},
      {"0.1", 0.1f},        {"123456789", 123456789.0f},
      // a number the C library reads no digits of is 0, all of it read
      {".", 0},             {".E5", 0},          {".+1", 1},           {"(.)", 0},
      {"+.", 0},            {"2*..E-3+4", 4},
  };
  for (auto &c : cases) EXPECT_FLOAT_EQ(Num(c.expr), c.value) << c.expr;
}

// Whatever the number of digits, leading zeros or exponent, a literal has
// the value the C library's strtod gives it, rounded to a float.
TEST_F(Evaluator, LiteralsAreWhatStrtodReads) {
  std::vector<std::string> lits = {"0." + std::string(200, '0') + "1", "1." + std::string(40, '9'),
                                   "123456789012345678", "99999999999999.5", "0.1E-30", "3.4028235E38",
                                   "1E39", "16777217", "0.30000000000000004"};
  for (int zeros = 0; zeros <= 30; zeros++)
    for (const char *digits : {"1", "7", "123", "99999999999999", "123456789012345"})
      lits.push_back("0." + std::string(zeros, '0') + digits);
  for (const std::string &lit : lits) EXPECT_EQ(Num(lit), (float)strtod(lit.c_str(), nullptr)) << lit;
}

TEST_F(Evaluator, Errors) {
  struct Case {
    const char *expr;
    const char *error;
  } cases[] = {
      {"1/0", "Divide by zero"},
      {"5 MOD 0.4", "Divide by zero"},
      {"2147483648 \\ 1", "Number too large for an integer"},
      {"&X1", "Invalid type specification following &"},
      {"1+\"a\"", "Incompatible types in expression"},
      {"\"a\"-\"b\"", "Invalid operator in expression"},
      {"-\"a\"", "Incompatible types in expression"},
      {"(1+2", "No closing bracket in expression"},
      {"*2", "Invalid syntax"},
      {"1 NOT 2", "Syntax error"},
  };
  for (auto &c : cases) EXPECT_EQ(ExprError(c.expr), std::string("Error: ") + c.error) << c.expr;
}

TEST_F(Evaluator, Strings) {
  EXPECT_EQ(Str("\"AB\"+\"CD\""), "ABCD");
  std::string a128(128, 'a'), b127(127, 'b'), c200(200, 'c');
  RunLine("A$=\"" + a128 + "\"");
  RunLine("B$=\"" + b127 + "\"");
  RunLine("C$=\"" + c200 + "\"");
  EXPECT_EQ(Str("A$+B$").size(), 255u);
  EXPECT_EQ(ExprError("C$+C$"), "Error: Concatenated string is too long");
}

TEST_F(Evaluator, TemporaryStringsPerStatement) {
  std::string many = "A$=\"x\"";
  for (int i = 0; i < 48; i++) many += "+\"x\"";
  EXPECT_EQ(RunLine(many), "Error: Too many string expressions");
  // the count restarts with every statement
  for (int i = 0; i < 60; i++) ASSERT_EQ(RunLine("B$=\"x\"+\"y\""), "");
  EXPECT_EQ(HeapUsed, 512);   // A$ (made before its value failed) and B$; no temporaries
}

TEST_F(Evaluator, NestingPastTheStackBudget) {
  std::string deep(200, '(');
  EXPECT_EQ(ExprError(deep + "1"), "Error: Stack overflow. Expression is too complex");
  EXPECT_FLOAT_EQ(Num("((((((((((1))))))))))"), 1);
}

TEST_F(Evaluator, Rounding) {
  struct Case {
    float in;
    int out;
  } cases[] = {{2.5f, 3}, {-2.5f, -3}, {2.4f, 2}, {-0.4f, 0}, {0, 0}};
  for (auto &c : cases) EXPECT_EQ(OVround(c.in), c.out) << c.in;
}
}  // namespace

namespace {
// The type and value an evaluation of the text in tknbuf gives, or its error
// line: by the recursive form (getvalue, then doexpr while an operator
// follows) or by evaluate.
std::string Outcome(bool recursive) {
  try {
    float f;
    char *s;
    int t = 0, o;
    if (recursive) {
      char *p = getvalue(tknbuf + 1, &f, &s, &o, &t);
      while (o != 255) p = doexpr(p, &f, &s, &o, &t);
    } else {
      evaluate(tknbuf + 1, &f, &s, &t);
    }
    ClearTempStringSpace();
    char out[64];
    snprintf(out, sizeof(out), "%d %.9g", t, t == 1 ? (double)f : 0.0);
    return out;
  } catch (MarkJump &) {
    StackDepth = 0;
    return inpbuf;
  }
}

void Tokenised(const std::string &expr) {
  snprintf(inpbuf, sizeof(inpbuf), "?%s", expr.c_str());
  tokenise();
}

std::string Recursive(const std::string &expr) {
  Tokenised(expr);
  return Outcome(true);
}

std::string Iterative(const std::string &expr) {
  Tokenised(expr);
  return Outcome(false);
}

// The same text once more without tokenising it again, so that a
// remembered form of it (if any) is what runs.
std::string Again() { return Outcome(false); }

TEST_F(Evaluator, OperatorOrderMatchesTheRecursiveForm) {
  const char *ops[] = {"+", "-", "*", "/", "^", "\\", " MOD ", "<", ">", "=", "<>", "<=", ">=", " AND ", " OR ", " XOR "};
  const char *vals[] = {"1", "2", "3", "0", "-2", "7", "NOT 1", "(2+3)", "\"a\"", "0.5"};
  unsigned seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 3000; i++) {
    std::string e = vals[next() % 10];
    int terms = 1 + next() % 6;
    for (int k = 0; k < terms; k++) e += std::string(ops[next() % 16]) + vals[next() % 10];
    ASSERT_EQ(Iterative(e), Recursive(e)) << e;
  }
}

TEST_F(Evaluator, RememberedExpressionsGiveWhatTheTextGives) {
  RunLine("A = 3");
  RunLine("B = 0");
  RunLine("C = -2.5");
  RunLine("DIM D(5)");
  RunLine("D(3) = 7");
  const char *ops[] = {"+", "-", "*", "/", "^", "\\", " MOD ", "<", ">", "=", "<>", "<=", ">=", " AND ", " OR ", " XOR "};
  const char *vals[] = {"A", "B", "C", "1", "0", "-A", "NOT B", "(A+C)", "0.5", "(B*2-A)", "\"a\"", "D(A)", "D(C)", "D(B+1)", "D(A*A)", "INT(C)", "SQR(C)", "ABS(C*A)", "SIN(A)+COS(B)", "LOG(A - B)"};
  unsigned seed = 777;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 3000; i++) {
    std::string e = vals[next() % 20];
    int terms = next() % 5;
    for (int k = 0; k < terms; k++) e += std::string(ops[next() % 16]) + vals[next() % 20];
    std::string want = Recursive(e);
    ASSERT_EQ(Iterative(e), want) << e;   // tokenises, evaluates and remembers
    ASSERT_EQ(Again(), want) << e;        // the remembered form
    ASSERT_EQ(Again(), want) << e;
  }
  // a variable changed since is read afresh; a divisor become zero fails as in the text
  EXPECT_EQ(Iterative("A / (B + 1)"), "1 3");
  EXPECT_EQ(Again(), "1 3");
  char b[] = "B";
  *(float *)findvar(b, V_FIND) = -1;
  EXPECT_EQ(Again(), "Error: Divide by zero\r\n");
}
}  // namespace

TEST(NumberText, MatchesTheCLibrary) {
  std::vector<float> values = {0.0f, -0.0f, 1, -1, 5, 999999, -999999, 1e6f, -1e6f, 1234567, 0.5f, -2.5f,
                               1e-5f, 3.0e38f, 65536, 16000000, 123456.7f, 100000, -100000};
  for (int i = -2000; i <= 2000; i += 7) values.push_back((float)i * 517.0f);
  for (float f : values)
    for (const char *fmt : {"% g", "%g", "%G"}) {
      char want[64], got[64];
      snprintf(want, sizeof(want), fmt, (double)f);
      NumberText(got, sizeof(got), fmt, f);
      EXPECT_STREQ(got, want) << fmt << " " << f;
    }
}

TEST(RememberedAfterErase, AnErasedArrayIsNotReadFromMemory) {
  HarnessReset();
  ASSERT_EQ(RunLine("10 DIM E(3): E(2) = 5"), "");
  ASSERT_EQ(RunLine("20 X = E(2) + 1"), "");   // read twice from the same text, the second time after ERASE
  ASSERT_EQ(RunLine("30 IF X = 6 THEN ERASE E: GOTO 20"), "");
  EXPECT_EQ(RunStored(), "Error line 20: Array must be dimensioned first\r\n");
}

TEST(RememberedSideEffects, ReadingTheTextForMemoryEvaluatesNothing) {
  HarnessReset();
  ASSERT_EQ(RunLine("DIM D(3)"), "");
  ASSERT_EQ(RunLine("RANDOMIZE 5"), "");
  Iterative("RND");
  std::string second = Iterative("RND");
  ASSERT_EQ(RunLine("RANDOMIZE 5"), "");
  EXPECT_EQ(Iterative("D(INT(RND*3))+1"), "1 1");   // one RND drawn, by the evaluation alone
  EXPECT_EQ(Iterative("RND"), second);
}

namespace {
// What evaluating the tokenised text at p gives: its type, value or string,
// or the error line.
std::string OutcomeAt(char *p) {
  try {
    float f;
    char *s;
    int t = 0;
    evaluate(p, &f, &s, &t);
    std::string out = t == 1 ? std::to_string(f) : "\"" + std::string(s + 1, (unsigned char)s[0]) + "\"";
    ClearTempStringSpace();
    return out;
  } catch (MarkJump &) {
    StackDepth = 0;
    return inpbuf;
  }
}
}  // namespace

// A function's arguments are read where they stand in the program only when
// that gives what reading their copy gives; a quote that hides a bracket
// from the evaluator but not from the bracket count must give the copy's result.
TEST(FunctionArgumentsInPlace, GiveWhatTheirCopyGives) {
  HarnessReset();
  ASSERT_EQ(RunLine("A$ = \"x)y(z\": A = 12"), "");
  const char *cases[] = {
      "LEN(\")\")",           "INSTR(A$,\")\")",       "INSTR(\"a)b\",\"b\")",  "LEFT$(\"ab)\",2)",
      "MID$(\"abc\",2)",      "LEFT$( A$ , 2 )",      "LEN(A$+\")\")",         "INSTR(A$,\"(\")",
      "VAL(\"1)\")",          "STR$(A)",              "ASC(MID$(A$,2))",       "LEFT$(A$,LEN(A$)-1)",
      "MID$(A$)",             "LEFT$(A$,300)",        "RIGHT$(A$,A/4)",        "INSTR(2,A$+A$,\"y\")",
      "LEFT$(A$ B$,1)",       "MID$(A$,2,)",          "LEN(\"(\")+LEN(A$)",    "RIGHT$(STR$(A*2),1)",
      "ABS(\")\"+1)",          "INT(LEN(\"a)b\"))",     "SQR(A - 3)",            "HEX$(A*A)",
  };
  for (const char *c : cases) {
    snprintf(inpbuf, sizeof(inpbuf), "?%s", c);
    tokenise();
    char copy[STRINGSIZE];
    memcpy(copy, tknbuf, sizeof(copy));
    std::string want = OutcomeAt(copy + 1);   // a copy outside the program text: read as a copy
    EXPECT_EQ(OutcomeAt(tknbuf + 1), want) << c;
    EXPECT_EQ(OutcomeAt(tknbuf + 1), want) << c << " (again)";
  }
}

// String expressions, functions and mixed comparisons run from memory give
// what the text gives, temporary strings and errors included.
TEST(RememberedStringExpressions, GiveWhatTheTextGives) {
  HarnessReset();
  ASSERT_EQ(RunLine("A$ = \"abc\": B$ = \"\": C$ = STRING$(200, \"x\"): A = 2: B = 0"), "");
  const char *ops[] = {"+", "+", "=", "<", ">=", "<>"};
  const char *vals[] = {"A$", "B$", "C$", "\"q\"", "\"\"", "LEFT$(A$,A)", "MID$(A$,A+1)", "STR$(A*3)", "RIGHT$(C$,A)",
                        "CHR$(65+A)", "(A$+\"z\")", "UCASE$(A$)", "MID$(A$,B)", "LEFT$(A$,-1)", "A", "LEN(A$)"};
  unsigned seed = 4242;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 2000; i++) {
    std::string e = vals[next() % 16];
    int terms = next() % 5;
    for (int k = 0; k < terms; k++) e += std::string(ops[next() % 6]) + vals[next() % 16];
    snprintf(inpbuf, sizeof(inpbuf), "?%s", e.c_str());
    tokenise();
    char copy[STRINGSIZE];
    memcpy(copy, tknbuf, sizeof(copy));
    std::string want = OutcomeAt(copy + 1);   // outside the program text: never remembered
    ASSERT_EQ(OutcomeAt(tknbuf + 1), want) << e;   // read by the general evaluator, then remembered
    ASSERT_EQ(OutcomeAt(tknbuf + 1), want) << e;   // from memory
  }
  // the temporary strings a remembered expression takes still come from the
  // heap: with it nearly full, the second run fails where the first did not
  HarnessReset();
  ASSERT_EQ(RunLine("10 A$ = \"x\" + \"y\""), "");
  ASSERT_EQ(RunLine("20 IF B = 0 THEN B = 1: DIM Z(10350): GOTO 10"), "");
  EXPECT_EQ(RunStored(), "Error line 10: Out of memory\r\n");
}

TEST(Power, SquaresAreWhatPowGives) {
  std::vector<float> values = {0.0f, -0.0f, 1, -1, 3, 1e-20f, 1e20f, -1e20f, 1e30f, 1.17549435e-38f, 16777217.0f,
                               INFINITY, -INFINITY, NAN};
  for (int i = 1; i < 5000; i++) values.push_back((float)i * 0.3141f - 700.0f);
  for (float x : values) {
    farg1 = x;
    farg2 = 2;
    op_exp();
    float want = (float)pow((double)x, 2.0);
    EXPECT_EQ(std::isnan(fret), std::isnan(want)) << x;
    if (!std::isnan(want)) {
      EXPECT_EQ(fret, want) << x;
    }
  }
}
