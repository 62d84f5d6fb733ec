// Walking tokenised text one statement at a time, exactly as the statement
// loop steps through it: over a terminator, over a line header (whose number
// bytes may be 0x00 or 0x01, so it is stepped as a unit), over spaces. The
// control-flow searches (NEXT, LOOP, WEND, ELSE, ENDIF) and READ share it so
// that what they find is what the statement loop would run.
// Module: commands.
#pragma once
#include <cstring>
#include "OVBasic.h"

// Inside the stored program (not the typed line, which is rewritten with
// every line): what is found from such a position holds until the next edit.
inline bool InProgramMemory(const char *p) { return p >= pmemory && p < pmemory + psize; }

// p: a statement's start (just after its predecessor's terminator, so
// possibly its line header). Returns its command byte.
inline char *NextStatementAt(char *p, int *line) {
  if (*p == 1) {
    *line = LineNumber(p);
    p += 3;
  }
  while (*p == ' ') p++;
  return p;
}

// p: a statement terminator or a line header (spaces before either allowed).
// Returns the command byte of the next statement, or null at the end mark.
// A line header passed on the way sets *line; *start (if asked) receives the
// statement's start: the byte after the terminator, which may be the header.
inline char *NextStatement(char *p, int *line, char **start = nullptr) {
  while (*p == ' ') p++;
  if (*p == 0) {
    if (p[1] == 0) return nullptr;
    p++;
  }
  if (start) *start = p;
  return NextStatementAt(p, line);
}

// The terminator of the statement whose command byte is at s.
inline char *StatementEnd(char *s) { return *s ? s + 1 + strlen(s + 1) : s; }

// The statement's argument text: after its command byte and spaces, as the
// statement loop hands it to the handler in cmdline.
inline char *StatementArgs(char *s) {
  if (*s) s++;
  while (*s == ' ') s++;
  return s;
}

// The number of the program line holding position p (0 outside program memory).
int LineOfPosition(char *p);
