// What the interpreter remembers: facts found by reading program text (or
// the variable table) once, kept by where they were found so the next
// reading can skip the work. The Memo* files hold every memo; this header
// holds the one rule they all obey.
// Module: OVBasic.
#pragma once
#include <bit>
#include <cstdint>
#include "OVBasic.h"

// Two generations, each counted up whenever what it counts changes so that
// a fact found before may no longer hold:
//   program:   the program text or the typed line was rewritten (the
//              tokeniser, every edit of program memory, a POKE into it);
//   variables: an entry of the variable table was erased (CLEAR, RUN, NEW,
//              ERASE, a half-made entry given back), so an entry number or
//              value address found by name may now be nobody's or another's.
//              Making a variable changes nothing found before.
// The rule every memo obeys: it carries the Stamp of the moment it was made
// and is used only while Fresh(stamp, depends) holds, where depends names
// exactly the generations its facts rest on: no fewer (or it goes stale
// unseen), no more (a line's place must outlive an erased variable).
struct Stamp {
  unsigned program, variables;
};
inline Stamp Generations{1, 1};   // now; a zero stamp is never fresh

enum Depends : unsigned char {
  ON_PROGRAM = 1,     // where things are in the text, what the text says
  ON_VARIABLES = 2,   // which entry a name is
  ON_BOTH = 3,        // what a place in the text reads: an entry or an address
};

inline bool Fresh(Stamp s, Depends d) {
  if (d == ON_BOTH) return std::bit_cast<uint64_t>(s) == std::bit_cast<uint64_t>(Generations);
  if (d == ON_PROGRAM) return s.program == Generations.program;
  return s.variables == Generations.variables;
}

// Says that the variables changed; EraseVariables, the one way an entry is
// erased, calls it (ProgramChanged, in OVBasic.h, says it of the text).
inline void VariablesChanged(void) { Generations.variables++; }

// Forgets every memo: at a reset, and in OV_FORGETFUL builds (the memory
// test's reference) before each statement, where every function's
// arguments are read from their copy too, so the text is always read in
// full.
#ifdef OV_FORGETFUL
constexpr bool Forgetful = true;
#else
constexpr bool Forgetful = false;
#endif
inline void ForgetAll(void) {
  ProgramChanged();
  VariablesChanged();
}

// Most memos are kept by the place in the text they describe: a MemoTag
// names that place and when the fact was found there.
struct MemoTag {
  const char *at;
  Stamp made;
};
inline MemoTag TagNow(const char *at) { return {at, Generations}; }
inline bool Knows(const MemoTag &t, const char *at, Depends d) { return t.at == at && Fresh(t.made, d); }

// Program memory and the typed line: the only text a memo is kept for.
inline bool InProgramText(const char *p) {
  return (p >= pmemory && p < pmemory + PROG_SIZE) || (p >= tknbuf && p < tknbuf + TKNBUF_SIZE);
}

// Slots by place in program memory: text closer together than a table's
// size never shares a slot.
inline unsigned TextSlot(const char *p, unsigned size) {
  return (unsigned)((uintptr_t)p - (uintptr_t)pmemory) & (size - 1);
}
