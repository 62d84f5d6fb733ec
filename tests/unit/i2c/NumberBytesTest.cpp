// NUM2BYTE and BYTE2NUM: a number and its four bytes as the board keeps a
// single-precision float, least significant byte first.
#include <gtest/gtest.h>
#include "Harness.h"

// Types BASIC lines at the interpreter and checks the message each returns, empty on success, then
// reads variables and expressions back with Num. One half goes from number to bytes and back
// through four variables or an array, and the other half runs calls that must fail.
TEST(NumberBytes, FourBytesAndBack) {
  HarnessReset();
  // No variable exists yet, and the command does not create them, so the same call passes once all
  // four are assigned.
  ASSERT_EQ(RunLine("NUM2BYTE 1, A, B, C, D"), "Error: Argument not found");
  ASSERT_EQ(RunLine("A = 0: B = 0: C = 0: D = 0: NUM2BYTE 1, A, B, C, D"), "");
  EXPECT_EQ(Num("A"), 0);
  EXPECT_EQ(Num("B"), 0);
  // 1.0 is 0x3F800000, so the bytes from lowest up are 0, 0, 0x80 = 128 and 0x3F = 63.
  EXPECT_EQ(Num("C"), 128);
  EXPECT_EQ(Num("D"), 63);
  EXPECT_EQ(Num("BYTE2NUM(0, 0, 128, 63)"), 1);
  // X(2) to X(5) are just the four elements needed.
  ASSERT_EQ(RunLine("DIM X(5): NUM2BYTE -2.5, X(2)"), "");   // 0xC0200000
  EXPECT_EQ(Num("X(2) + X(3)"), 0);
  EXPECT_EQ(Num("X(4)"), 0x20);
  EXPECT_EQ(Num("X(5)"), 0xC0);
  EXPECT_EQ(Num("BYTE2NUM(X(2))"), -2.5f);
  EXPECT_EQ(Num("BYTE2NUM(0, 0, &H20, &HC0)"), -2.5f);
}

TEST(NumberBytes, Messages) {
  HarnessReset();
  // X ends at X(3), so starting at X(1) leaves three elements, one short.
  ASSERT_EQ(RunLine("DIM X(3), M(2, 2), S$(3): A = 0: A$ = \"\""), "");
  const struct {
    const char *line, *error;
  } cases[] = {
      {"NUM2BYTE 1, A, A", "Invalid syntax"},
      {"NUM2BYTE 1, A, A, A, A$", "Argument not numeric"},
      {"NUM2BYTE 1, Q(0)", "Array argument not found"},
      {"NUM2BYTE 1, S$(0)", "Argument not numeric"},
      {"NUM2BYTE 1, M(0, 0)", "Array argument must be one dimensional"},
      {"NUM2BYTE 1, A", "Argument not an array"},
      {"NUM2BYTE 1, X(1)", "Insufficient arguments in array"},
      {"PRINT BYTE2NUM(1, 2)", "Invalid Syntax"},
      {"PRINT BYTE2NUM(1, 2, 3, 256)", "Argument values must be between 0 and 255"},
      {"PRINT BYTE2NUM(-1, 2, 3, 4)", "Argument values must be between 0 and 255"},
      {"PRINT BYTE2NUM(Q(0))", "Argument not found"},
      {"PRINT BYTE2NUM(S$(0))", "Argument not numeric"},
      {"PRINT BYTE2NUM(M(0, 0))", "Array must be one dimensional"},
      {"PRINT BYTE2NUM(A)", "Argument not an array"},
      {"PRINT BYTE2NUM(X(1))", "Insufficient arguments in array"},
      {"X(0) = 300: PRINT BYTE2NUM(X(0))", "Argument values must be between 0 and 255"},
  };
  for (const auto &c : cases) EXPECT_EQ(RunLine(c.line), std::string("Error: ") + c.error) << c.line;
}
