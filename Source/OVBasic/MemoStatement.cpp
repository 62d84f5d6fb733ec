// Statements read once per place (MemoStatement.h).
// Module: OVBasic.
#include <cstring>
#include "MemoStatement.h"

Decoded DecodedStatements[DECODED_SIZE];

void Decode(char *p, Decoded &d) {
  d = {TagNow(p), -1, 0, nullptr, nullptr, nullptr, nullptr};
  while (*p == ' ') p++;
  if (*p == 0) p++;
  if (*p == 1) {
    d.line = LineNumber(p);
    p += 3;
  }
  while (*p == ' ') p++;
  d.stmt = p;
  unsigned char c = (unsigned char)*p;
  if (!c) {
    d.args = d.end = p;
    return;
  }
  char *args = p + 1;
  while (*args == ' ') args++;
  d.end = args + strlen(args);
  if (c == '\'') {
    d.args = args;
  } else if (IsCommandToken(c)) {
    d.args = args;
    d.token = c - 0x80;
    d.run = commandtbl[d.token].fptr;
  } else {
    d.args = p;
    d.token = C_LET;
    d.run = cmd_let;
  }
}
