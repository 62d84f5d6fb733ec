// What an operand at a place in program text was found to be, one memo a
// place: a variable reference (a scalar's entry and value, or a
// one-dimensional array and the text of its subscript), a number literal's
// value, or a function's closing bracket. The byte at the place decides
// which it can be (a name, a digit, a function token), so the three share
// one table. A reference in a copy of the text (a function's argument, a
// split item) is kept by its spelling instead, when it is a short scalar
// name. findvarref, GetLiteral and ArgumentsEnd read these before they
// read the text.
// Module: OVBasic.
#pragma once
#include "Memo.h"

enum OperandKind : unsigned char { O_NONE, O_SCALAR, O_ELEMENT, O_NUMBER, O_FUNCTION };

struct OperandMemo {
  MemoTag tag;   // scalars and elements ON_BOTH (the text, the table's entry); numbers and functions ON_PROGRAM
  char *end;     // just after the operand; O_FUNCTION: its closing bracket
  union {
    void *addr;      // O_SCALAR: its value
    char *sub;       // O_ELEMENT: its subscript text
    float value;     // O_NUMBER
    bool inplace;    // O_FUNCTION: its arguments read the same where they stand
  };
  short idx;         // O_SCALAR, O_ELEMENT: the entry
  unsigned char type;   // O_SCALAR, O_ELEMENT: 1 number, 2 string
  OperandKind kind;
};
#define OPERAND_MEMO_SIZE 4096
extern OperandMemo OperandMemos[OPERAND_MEMO_SIZE];

inline OperandMemo &OperandSlot(const char *p) { return OperandMemos[TextSlot(p, OPERAND_MEMO_SIZE)]; }

// The scalar remembered for the reference at p, or null.
inline const OperandMemo *RememberedScalar(const char *p) {
  const OperandMemo &e = OperandSlot(p);
  return e.tag.at == p && e.kind == O_SCALAR && Fresh(e.tag.made, ON_BOTH) ? &e : nullptr;
}

// The number literal remembered at p, or null.
inline const OperandMemo *RememberedNumber(const char *p) {
  const OperandMemo &e = OperandSlot(p);
  return e.tag.at == p && e.kind == O_NUMBER && Fresh(e.tag.made, ON_PROGRAM) ? &e : nullptr;
}

// A number literal as the evaluator reads it, remembered in program text.
char *GetLiteral(char *p, float *fa);

// The closing bracket of the function whose token is at p; *inplace is where
// its arguments stand when they read the same there as in their copy, else
// null.
char *ArgumentsEnd(char *p, char **inplace);

// The subscript text of a reference to a one-dimensional array when it can
// be evaluated where it stands (no comma, no quote, no space that squeezing
// would close up), else null.
char *PlainSubscript(char *p);

// Element i of the one-dimensional array idx (of type 1 or 2), checked as
// findvar checks it.
inline void *ArrayElement(int idx, int type, int i) {
  if (i < OptionBase) error("Invalid array dimension");
  s_vartbl &v = vartbl[idx];
  if (i > v.dims[0]) error("Array index out of bounds");
  return type == 2 ? (void *)(v.val.s + (i - OptionBase) * STRINGSIZE) : (void *)(v.val.fa + (i - OptionBase));
}

// The element of the one-dimensional array idx whose subscript text (as
// PlainSubscript gives it) is at sub, as findvar reaches it.
void *ElementAt(int idx, int type, char *sub);
