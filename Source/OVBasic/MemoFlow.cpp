// Line positions, jump targets and block searches remembered (MemoFlow.h).
// Module: commands.
#include "MemoFlow.h"

ScanMemo ScanMemos[SCAN_MEMO_SIZE];

struct LineMemo {
  Stamp made;   // ON_PROGRAM
  int nbr;
  char *p;
};
static LineMemo LineMemos[1024];

char *RememberedLine(int nbr) {
  // Numbers 1024 apart share a slot: 10 and 1034 both use slot 10, and the later lookup replaces
  // the earlier.
  LineMemo &m = LineMemos[nbr & 1023];
  if (m.p && m.nbr == nbr && Fresh(m.made, ON_PROGRAM)) return m.p;
  // Taken before the search, so a change made during it leaves the memo stale.
  Stamp made = Generations;
  char *p = findline(nbr, 1);
  m = {made, nbr, p};
  return p;
}

int PlainLineNumber(const char *p) {
  int n = 0, digits = 0;
  while (*p >= '0' && *p <= '9' && digits < 6) n = n * 10 + (*p++ - '0'), digits++;
  while (*p == ' ') p++;
  unsigned char c = (unsigned char)*p;
  bool ends = c == 0 || c == ',' || c == '\'' ||
              (c >= 0x80 && (int)(c - 0x80) < TokenTableSize - 1 && !(tokentbl[c - 0x80].type & KW_OPERATOR));
  // "10,20" gives 10; six digits, or an operator after the number as in 10+5, give -1.
  return digits == 0 || digits > 5 || !ends ? -1 : n;
}

char *JumpTarget(char *text) {
  int n = PlainLineNumber(text);
  return RememberedLine(n >= 0 ? n : getinteger(text));
}
