// Where a jump lands and which NEXT, LOOP, WEND, ELSE or ENDIF a statement
// pairs with: decided by the program text alone (ON_PROGRAM), so each answer
// is kept until the text changes. A block search from the typed line is not
// kept (its buffer is rewritten with every line), and a failing search
// raises its error every time, as it is never kept.
// Module: commands.
#pragma once
#include <cstring>
#include "Memo.h"
#include "ProgramScan.h"

// findline(nbr, 1), remembered by the number.
char *RememberedLine(int nbr);

// A line number written as plain digits (at most five, then the end of the
// item), read without the evaluator: its value, or -1 for anything else.
// Only such a number always names the same line, so only its target is kept.
int PlainLineNumber(const char *p);

// Where GOTO or GOSUB with the argument text at text goes (a statement bound
// to a plain number keeps the answer itself: MemoStatement.h).
char *JumpTarget(char *text);

struct ScanMemo {
  MemoTag tag;   // at: where the search starts
  char kind;
  char key[MAXVARLEN + 2];
  char *s, *start;
  int line;   // -1: no line header was passed
};
#define SCAN_MEMO_SIZE 512
extern ScanMemo ScanMemos[SCAN_MEMO_SIZE];

inline ScanMemo &ScanSlot(char *from, char kind) {
  uintptr_t h = ((uintptr_t)(from - pmemory) * 2654435761u) ^ (unsigned char)kind;
  return ScanMemos[(h >> 7) & (SCAN_MEMO_SIZE - 1)];
}

// The search of `kind` from `from` for `key` (keylen bytes: the loop's
// variable name, or its opening and closing tokens), made by
// scan(start, line) once while the program text is unchanged. Gives the
// command byte found; its start (if asked) and line come back too.
template <class Scan>
char *RememberedScan(char *from, char kind, const char *key, int keylen, char **start, int *line, Scan scan) {
  if (!InProgramMemory(from) || keylen > MAXVARLEN + 1) return *line = CurrentLineNbr, scan(start, line);
  ScanMemo &m = ScanSlot(from, kind);
  if (!(Knows(m.tag, from, ON_PROGRAM) && m.kind == kind && memcmp(m.key, key, keylen) == 0 && m.key[keylen] == 0)) {
    MemoTag tag = TagNow(from);
    int l = -1;
    char *st = nullptr;
    char *s = scan(&st, &l);
    m.tag = tag, m.kind = kind;
    memcpy(m.key, key, keylen);
    m.key[keylen] = 0;
    m.s = s, m.start = st, m.line = l;
  }
  if (start) *start = m.start;
  *line = m.line < 0 ? CurrentLineNbr : m.line;
  return m.s;
}
