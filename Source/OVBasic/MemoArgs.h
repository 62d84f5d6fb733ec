// makeargs for the hot statements (IF, FOR, NEXT, ON, READ and DATA), split
// once: the items of a statement in program memory depend on its text alone,
// so they are kept until the program changes. Each value item also comes with
// where it stands in the program text when evaluating it there is the same as
// evaluating the copy (no space that kept two parts of a name or number
// apart was taken out): the evaluator's own memos of names and numbers work
// on program text only.
// Module: commands.
#pragma once
#include "Memo.h"

#define MAXMEMOARGS 100

struct ArgList {
  int argc;
  char *argv[MAXMEMOARGS];   // the items, as makeargs gives them
  char *raw[MAXMEMOARGS];    // a value item in the program text, or its copy
  char *rawend[MAXMEMOARGS]; // where a value item in the text ends, or null
  char buf[STRINGSIZE * 2];
};

// Splits text like makeargs(&text, maxargs, ..., delim). The result lives in
// the memo for text in program memory, otherwise in `own`; it stays valid
// until the next split of the same statement text, so callers only read it.
const ArgList &SplitArgs(char *text, int maxargs, const char *delim, ArgList &own);
