// Statements read once per place and bound by their handlers (MemoStatement.h).
// Module: OVBasic.
#include <cstring>
#include "MemoStatement.h"

BoundStatement BoundStatements[BOUND_STATEMENTS];
BoundStatement *ThisStatement;

void Decode(char *p, BoundStatement &s) {
  s.tag = TagNow(p);
  s.line = -1;
  s.token = 0;
  s.run = nullptr;
  s.bound = nullptr;
  s.quiet = false;
  s.stop = p[0] == 0 && p[1] == 0;
  while (*p == ' ') p++;
  // A zero here ends the statement before; if another follows, the statement is empty and run
  // stays null.
  if (*p == 0) p++;
  if (*p == 1) {
    s.line = LineNumber(p);
    p += 3;
  }
  while (*p == ' ') p++;
  unsigned char c = (unsigned char)*p;
  if (!c) {
    s.args = s.end = p;
    return;
  }
  char *args = p + 1;
  while (*args == ' ') args++;
  s.end = args + strlen(args);
  if (c == '\'') {
    s.args = args;
  } else if (IsCommandToken(c)) {
    s.args = args;
    s.token = (short)(c - 0x80);
    s.run = commandtbl[s.token].fptr;
  } else {
    // No command token means an assignment, whose arguments start at p itself so that the variable
    // name keeps its first character.
    s.args = p;
    s.token = C_LET;
    s.run = cmd_let;
  }
}

float BindValue(BoundValue &v) {
  // Stamped before evaluating: if the expression itself changes the table, v counts as stale and
  // is bound again.
  Stamp made = Generations;
  float f;
  char *str;
  int type = 1;   // a number, read as getnumber reads it
  char *end = evaluate(v.text, &f, &str, &type);
  v.b = BindNumber(v.text, end);
  v.made = made;
  return f;
}
