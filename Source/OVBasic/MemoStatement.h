// Statements bound once. The statement loop reads each place it stands at
// once per program text (ON_PROGRAM): the line header it steps over, the
// handler, the arguments and the end. A handler that runs for such a
// statement may then bind it: give it a bound form and what that form needs
// in the payload, so that later runs do no lookup. What a bound form knows
// of the text alone holds while the statement's tag does (the loop finds
// nothing else); what it knows of the variables (an address, a bound
// number) carries its own Stamp and is used only while that is fresh for
// ON_BOTH, else the form reads the text again and binds anew.
//
// A bound form runs in place of the handler, with the statement it is bound
// to, and gives the place the loop goes on at, which it also leaves in
// nextstmt (what an interrupt, a stop or an error sees). The loop has not
// set cmdline or nextstmt for it: before anything that can fail, a form
// sets nextstmt to the statement's end (and cmdline to its arguments before
// it evaluates), as the loop does for a handler. Any statement kind may
// join: its handler calls Binding() to learn whether it runs for the loop's
// own statement (not a copy made by THEN ... ELSE), and if so sets `bound`
// and its part of the payload, and `quiet` only where the form can neither
// make a string nor wait.
// Module: OVBasic.
#pragma once
#include "BoundNumber.h"
#include "Memo.h"

// A numeric expression of a bound statement: its text, and its bound form
// while `made` is fresh for ON_BOTH (b null: read from the text).
struct BoundValue {
  Stamp made;
  const BoundNumber *b;
  char *text;
};

// A numeric assignment bound (Assignment.cpp): the store that fits it and
// where it reads its value and an element's subscript.
struct BoundLet {
  void (*store)(const BoundLet &);
  float *target;                  // a scalar's value
  int array;                      //   or the array of an element
  const BoundNumber *number;      // the value
  const float *from;              //   or where it is read, when a scalar or constant
  const BoundNumber *subscript;   // an element's
  const float *at;                //   or where it is read
};

struct BoundStatement {
  MemoTag tag;   // at: where the loop stood (after the statement before)
  int line;      // the line header it stepped over, or -1
  short token;
  // its bound form makes no temporary string and gives the board no turn,
  // so it leaves whether an interrupt is armed as it was
  bool quiet;
  bool stop;   // the end of the program text: the loop stops here
  char *args, *end;
  void (*run)(void);   // the handler; null: an empty statement or a comment
  char *(*bound)(BoundStatement &s);   // null until the handler binds it
  union {
    char *to;   // GOTO, GOSUB: the target line
    struct {    // IF ... THEN n, IF ... THEN statements
      BoundValue cond;
      char *linearg;    // THEN n: the number's text; null: statements follow
      char *yes, *no;   // yes: found when first taken
    } when;
    struct {   // a block IF
      BoundValue cond;
      char *to;   // where it goes on when false: found when first taken
      int line;   // of that place (-1: the IF's own)
    } block;
    struct {   // ELSE, ELSEIF met in the flow: the end of the block
      char *to;
      int line;   // -1: the ELSE's own
    } skip;
    struct {   // LOOP, WEND
      BoundValue cond;
      char kind;
    } until;
    struct {   // FOR
      Stamp made;   // ON_BOTH: var and entry
      float *var;
      int entry;
      BoundValue from, to, step;   // step.text null: 1
      char *next, *nstart;         // its NEXT's command byte, and where that statement starts
      int line;                    // of the NEXT
    } loop;
    struct {   // ON ... GOTO, ON ... GOSUB
      BoundValue sel;
      int first, count;   // its lines, in the ON statements' targets
      bool gosub;
    } on;
    struct {   // LET of a number
      Stamp made;   // ON_BOTH: all of it
      BoundLet b;
    } let;
    struct {   // NEXT with one name, or none
      Stamp made;   // ON_BOTH: var
      float *var;   // null: no name
    } next;
  };
};
#define BOUND_STATEMENTS 32768   // every place in program memory has its own
extern BoundStatement BoundStatements[BOUND_STATEMENTS];
// The statement the loop is running its handler for (null while a handler
// runs for a copy, or a bound form runs).
extern BoundStatement *ThisStatement;

// Reads the statement the loop finds at p into s.
void Decode(char *p, BoundStatement &s);

// The statement at p, from its slot, or read now (into local when p is
// outside the program text).
inline BoundStatement &StatementAt(char *p, BoundStatement &local) {
  BoundStatement &s = BoundStatements[TextSlot(p, BOUND_STATEMENTS)];
  if (Knows(s.tag, p, ON_PROGRAM)) return s;
  BoundStatement &into = InProgramText(p) ? s : local;
  Decode(p, into);
  return into;
}

// The statement a handler with the arguments at args may bind: the loop's
// own, while what it read of the text still holds; else null.
inline BoundStatement *Binding(const char *args) {
  BoundStatement *s = ThisStatement;
  return s && s->args == args && InProgramText(args) && Fresh(s->tag.made, ON_PROGRAM) ? s : nullptr;
}

// The value of v: its bound form while fresh, else read from the text (as
// getnumber reads it) and bound for the next time.
float BindValue(BoundValue &v);
inline float ValueOf(BoundValue &v) {
  if (Fresh(v.made, ON_BOTH)) return v.b ? RunNumber(v.b) : getnumber(v.text);
  return BindValue(v);
}
// A value not bound yet, to be read from text.
inline BoundValue ValueAt(char *text) { return {Stamp{0, 0}, nullptr, text}; }
