// The evaluator's own steps that the remembered expressions take too, so
// that a program cannot tell which of the two read an expression: calling
// a function, making a string literal, stepping over an infix operator,
// reading a number literal.
// Module: OVBasic.
#pragma once
#include <cstring>
#include "OVBasic.h"

// A number literal read from the text, ending before the next token or
// control byte.
char *GetNumberLiteral(char *p, float *fa);

// Calls the function whose token is at p as the evaluator does: for one with
// brackets, the len characters of its argument text copied into a temporary
// string for ep, and ArgsInPlace set when that text reads the same where it
// stands. Its result is left in fret or sret.
inline void CallFunction(char *p, size_t len, bool inplace) {
  const s_tokentbl &row = tokentbl[(unsigned char)*p - 0x80];
  if (row.type & KW_FUNCTION) {
    char *tmp = GetTempStringSpace();
    memcpy(tmp, p + 1, len);
    tmp[len] = 0;
    ep = tmp;
    ArgsInPlace = inplace ? p + 1 : nullptr;
  }
  targ = row.type & 0xC3;
  row.fptr();
}

// A string literal's len characters at text, as a temporary string.
inline char *StringLiteral(const char *text, size_t len) {
  char *tmp = GetTempStringSpace();
  if (len >= STRINGSIZE) error("String is too long");
  tmp[0] = (char)len;
  memcpy(tmp + 1, text, len);
  return tmp;
}

// After an operand: skips spaces and steps over an infix operator token,
// giving its tokentbl row in *oo (255 when none follows).
inline char *OperatorAfter(char *q, int *oo) {
  while (*q == ' ') q++;
  unsigned char o = (unsigned char)*q;
  if (!(tokentype[o] & KW_OPERATOR)) {
    *oo = 255;
    return q;
  }
  *oo = o - 0x80;
  return q + 1;
}
