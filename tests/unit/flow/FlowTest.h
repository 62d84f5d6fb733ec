// Runs small programs for the control-flow and data-statement tests: the
// lines are stored as if typed, RUN runs them, and the result is the error
// line the machine printed ("" when the program ended without one).
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <initializer_list>
#include <string>
#include "Harness.h"

namespace flowtest {

// Runs a line typed at the prompt (with the prompt loop's resets).
inline std::string Direct(const std::string &text) {
  CurrentLineNbr = 0;
  InterruptReturn = nullptr;
  snprintf(inpbuf, sizeof(inpbuf), "%s", text.c_str());
  tokenise();
  memset(inpbuf, 0, sizeof(inpbuf));
  try {
    pp = tknbuf;
    ExecuteProgram();
  } catch (MarkJump &) {
    StackDepth = 0;
    // Everything that ends a run comes here; only error() leaves a line.
    ContinuePoint = (nextstmt >= tknbuf && nextstmt < tknbuf + STRINGSIZE) ? nullptr : nextstmt;
    std::string e = inpbuf;
    if (e.compare(0, 5, "Error") != 0) return "";
    while (!e.empty() && (e.back() == '\n' || e.back() == '\r')) e.pop_back();
    return e;
  }
  ClearTempStringSpace();
  return "";
}

// Stores the lines (after clearing the program) and runs them.
inline std::string RunProgram(std::initializer_list<const char *> lines) {
  HarnessReset();
  for (const char *l : lines) {
    std::string e = RunLine(l);
    if (!e.empty()) return "storing " + std::string(l) + ": " + e;
  }
  return Direct("RUN");
}

}  // namespace flowtest
