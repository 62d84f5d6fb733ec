// Split statements and function arguments remembered by the place of their
// text (MemoArgs.h): what they split into depends on the text alone
// (ON_PROGRAM).
// Module: commands.
#include <cstdint>
#include <cstring>
#include "MemoArgs.h"
#include "ProgramScan.h"

namespace {

struct Memo {
  MemoTag tag;
  int maxargs;
  char delim[8];
  ArgList args;
};

Memo Memos[128];

bool IsDelimItem(const char *item, const char *delim) {
  return item[0] && item[1] == 0 && strchr(delim, item[0]) != nullptr;
}

// A space between these two bytes keeps them apart: taken out, they would
// read as one name, number or array reference.
bool Joins(unsigned char prev, unsigned char next) {
  auto word = [](unsigned char c) { return IsNameChar((char)c) || c == '$'; };
  return prev == '&' || (word(prev) && (word(next) || next == '('));
}

// Walks the program text beside the items: the copy of a value item is its
// text with the spaces outside brackets and quotes taken out, so a copy whose
// spaces all stood between separate tokens evaluates the same where it stands.
void FindRaw(char *text, const char *delim, ArgList &a) {
  char *r = text;
  bool lost = false;
  for (int i = 0; i < a.argc; i++) {
    a.raw[i] = a.argv[i];
    a.rawend[i] = nullptr;
    if (lost) continue;
    while (*r == ' ') r++;
    if (IsDelimItem(a.argv[i], delim)) {
      if (*r != a.argv[i][0]) lost = true;
      else r++;
      continue;
    }
    char *start = r;
    bool same = true;
    unsigned char prev = 0;
    for (const char *c = a.argv[i]; *c && !lost; c++) {
      if (*r == ' ' && *c != ' ') {
        while (*r == ' ') r++;
        if (Joins(prev, (unsigned char)*c)) same = false;
      }
      if (*r != *c) lost = true;
      else r++;
      prev = (unsigned char)*c;
    }
    if (!lost && same) {
      a.raw[i] = start;
      a.rawend[i] = r;
    }
  }
}

void Split(char *text, int maxargs, const char *delim, ArgList &a) {
  char *p = text;
  makeargs(&p, maxargs < MAXMEMOARGS ? maxargs : MAXMEMOARGS, a.buf, a.argv, &a.argc, delim);
}

}  // namespace

// ---- the arguments of a function, in place -------------------------------------------

char *ArgsInPlace;

#define MAXFUNARGS 8
struct FunctionMemo {
  MemoTag tag;
  unsigned char maxargs, argc;
  char delim;
  bool inplace;   // false: some item only evaluates right as its copy
  char *argv[MAXFUNARGS];
};
static FunctionMemo FunctionMemos[1024];
static char DelimItems[256][2];   // a delimiter item, as makeargs gives it

// The memo's first making for text (the function's arguments in place, ep
// their copy): false when they cannot be read in place, or do not qualify.
__attribute__((noinline)) static bool MakeFunctionMemo(FunctionMemo &m, char *text, int maxargs, const char *delim) {
  m.tag.at = nullptr;   // a split that fails leaves no memo behind
  MemoTag tag = TagNow(text);
  ArgList a;
  Split(ep, maxargs, delim, a);
  FindRaw(text, delim, a);
  m.inplace = true;
  for (int i = 0; i < a.argc; i++) {
    unsigned char d = (unsigned char)a.argv[i][0];
    if (IsDelimItem(a.argv[i], delim)) {
      DelimItems[d][0] = (char)d;
      m.argv[i] = DelimItems[d];
    } else if (a.raw[i] != a.argv[i]) {
      m.argv[i] = a.raw[i];
    } else {
      m.inplace = false;
    }
  }
  m.argc = (unsigned char)a.argc;
  m.maxargs = (unsigned char)maxargs;
  m.delim = delim[0];
  m.tag = tag;
  return m.inplace;
}

void FunctionArgs(int maxargs, char *argbuf, char **argv, int *argc, const char *delim) {
  char *text = ArgsInPlace;
  ArgsInPlace = nullptr;
  if (text && maxargs <= MAXFUNARGS && delim[0] && !delim[1]) {
    FunctionMemo &m = FunctionMemos[TextSlot(text, 1024)];
    bool known = Knows(m.tag, text, ON_PROGRAM) && m.maxargs == maxargs && m.delim == delim[0];
    if (known ? m.inplace : MakeFunctionMemo(m, text, maxargs, delim)) {
      *argc = m.argc;
      for (int i = 0; i < m.argc; i++) argv[i] = m.argv[i];
      return;
    }
  }
  makeargs(&ep, maxargs, argbuf, argv, argc, delim);
}

static inline bool SameDelims(const char *a, const char *b) {
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}

const ArgList &SplitArgs(char *text, int maxargs, const char *delim, ArgList &own) {
  size_t nd = 0;   // delimiter sets are a few bytes: no library calls on this path
  while (delim[nd]) nd++;
  if (!InProgramMemory(text) || nd >= sizeof(Memos[0].delim)) {
    Split(text, maxargs, delim, own);
    for (int i = 0; i < own.argc; i++) own.raw[i] = own.argv[i], own.rawend[i] = nullptr;
    return own;
  }
  uintptr_t h = ((uintptr_t)(text - pmemory) ^ ((uintptr_t)(unsigned char)delim[0] << 16)) * 2654435761u;
  Memo &m = Memos[(h >> 9) & 127];
  if (Knows(m.tag, text, ON_PROGRAM) && m.maxargs == maxargs && SameDelims(m.delim, delim)) return m.args;
  m.tag.at = nullptr;   // a split that fails leaves no memo behind
  MemoTag tag = TagNow(text);
  Split(text, maxargs, delim, m.args);
  FindRaw(text, delim, m.args);
  m.maxargs = maxargs;
  memcpy(m.delim, delim, nd + 1);
  m.tag = tag;
  return m.args;
}
