// Statements as the statement loop reads them from where it stands: the
// line header it steps over, the handler, the arguments and the end. They
// depend on the text alone (ON_PROGRAM), so each is read once per place.
// Module: OVBasic.
#pragma once
#include "Memo.h"

struct Decoded {
  MemoTag tag;   // at: where the loop stood (after the statement before)
  int line;      // the line header it stepped over, or -1
  int token;
  char *stmt, *args, *end;
  void (*run)(void);   // null: an empty statement or a comment
};
#define DECODED_SIZE 4096
extern Decoded DecodedStatements[DECODED_SIZE];

// Reads the statement the loop finds at p into d.
void Decode(char *p, Decoded &d);

// The statement at p, read from its memo, or read now (into local when p is
// outside the program text).
inline const Decoded &StatementAt(char *p, Decoded &local) {
  Decoded &d = DecodedStatements[TextSlot(p, DECODED_SIZE)];
  if (Knows(d.tag, p, ON_PROGRAM)) return d;
  Decoded &into = InProgramText(p) ? d : local;
  Decode(p, into);
  return into;
}
