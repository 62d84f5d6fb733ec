// Facts the interpreter remembers about program text, keyed by the address
// where it found them: the variable a name stands for, a statement's end.
// Program memory and the typed line only change through the tokeniser and
// the program editors, which all count ProgramGeneration up, so an entry is
// good exactly while its generation is current (variables: VarGeneration
// as well, counted up whenever an entry is freed and reused).
#pragma once
#include <cstdint>
#include "OVBasic.h"

inline bool InProgramText(const char *p) {
  return (p >= pmemory && p < pmemory + PROG_SIZE) || (p >= tknbuf && p < tknbuf + STRINGSIZE);
}

// Slots by place in program memory: text closer together than a table's
// size never shares a slot.
inline unsigned TextSlot(const char *p, unsigned size) {
  return (unsigned)((uintptr_t)p - (uintptr_t)pmemory) & (size - 1);
}

extern unsigned VarGeneration;
struct VarCacheEntry {
  const char *p;
  unsigned pgen, vgen;
  int idx, type;
  void *addr;   // a scalar's value; null for an array element
  char *end;
  char *sub;    // an element of a one-dimensional array: its subscript text
};
#define VAR_CACHE_SIZE 4096
extern VarCacheEntry VarCache[VAR_CACHE_SIZE];

// The subscript text of a reference to a one-dimensional array when it can
// be evaluated where it stands (no comma, no quote, no space that squeezing
// would close up), else null.
char *PlainSubscript(char *p);

// The element of the one-dimensional array idx whose subscript text (as
// PlainSubscript gives it) is at sub, as findvar reaches it.
void *ElementAt(int idx, int type, char *sub);

// The scalar remembered for the reference at p, or null.
inline const VarCacheEntry *CachedScalar(const char *p) {
  const VarCacheEntry &e = VarCache[TextSlot(p, VAR_CACHE_SIZE)];
  if (e.p == p && e.pgen == ProgramGeneration && e.vgen == VarGeneration && !e.sub && vartbl[e.idx].type)
    return &e;
  return nullptr;
}
