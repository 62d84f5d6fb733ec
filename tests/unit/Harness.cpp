#include "Harness.h"
#include "Hal.h"
#include "UsbCdc.h"
#include <cstring>
#include <gtest/gtest.h>

static std::string ErrorLine(void) {
  std::string e = inpbuf;
  while (!e.empty() && (e.back() == '\n' || e.back() == '\r')) e.pop_back();
  return e;
}

void HarnessReset(void) {
  BoardDue = false;     // no board running: nothing is due
  USBDeviceState = 0;   // no host: console output goes to the screen only, never waits
  HRes = 480;
  VRes = 432;
  OVcls();
  StackDepth = 0;
  CurrentLineNbr = 0;
  OptionErrorAbort = 1;
  clearvars();   // InitBasic forgets the table without freeing: it runs once at power-up
  InitBasic();
}

std::string RunLine(const std::string &text) {
  snprintf(inpbuf, sizeof(inpbuf), "%s", text.c_str());
  try {
    EnterLine();
  } catch (MarkJump &) {
    StackDepth = 0;
    return ErrorLine();
  }
  ClearTempStringSpace();
  return "";
}

std::string RunStored(void) {
  try {
    pp = nextstmt = pmemory;
    ExecuteProgram();
  } catch (MarkJump &) {
    StackDepth = 0;
    return inpbuf;
  }
  ClearTempStringSpace();
  return "";
}

// Tokenises "?expr" so the expression sits in tknbuf after the PRINT token.
static char *Tokenised(const std::string &expr) {
  snprintf(inpbuf, sizeof(inpbuf), "?%s", expr.c_str());
  tokenise();
  return tknbuf + 1;
}

float Num(const std::string &expr) {
  try {
    float f = getnumber(Tokenised(expr));
    ClearTempStringSpace();
    return f;
  } catch (MarkJump &) {
    StackDepth = 0;
    ADD_FAILURE() << expr << ": " << ErrorLine();
    return 0;
  }
}

std::string Str(const std::string &expr) {
  try {
    char *s = getstring(Tokenised(expr));
    std::string r(s + 1, (unsigned char)*s);
    ClearTempStringSpace();
    return r;
  } catch (MarkJump &) {
    StackDepth = 0;
    ADD_FAILURE() << expr << ": " << ErrorLine();
    return "";
  }
}

std::string ExprError(const std::string &expr) {
  try {
    float f;
    char *s;
    int t = 0;
    evaluate(Tokenised(expr), &f, &s, &t);
    ClearTempStringSpace();
    return "";
  } catch (MarkJump &) {
    StackDepth = 0;
    return ErrorLine();
  }
}

std::string Tokens(const std::string &text) {
  snprintf(inpbuf, sizeof(inpbuf), "%s", text.c_str());
  tokenise();
  size_t n = 0;
  if (tknbuf[0] == 1) n = 3;
  while (!(tknbuf[n] == 0 && tknbuf[n + 1] == 0)) n++;
  return std::string(tknbuf, n + 2);
}
