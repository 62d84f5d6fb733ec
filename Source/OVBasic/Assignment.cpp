// LET, written or implied: the statement loop sends every statement that
// does not start with a command token here.
// Module: commands.
#include "TextCache.h"

// An assignment met in program text: where its value starts, and while the
// variables stay as they were, the scalar it stores into or the array and
// subscript text of its element (neither: found again each time).
struct LetMemo {
  const char *text;
  unsigned pgen, vgen;
  char *value;
  void *target;
  int type;
  int array;
  char *sub;
};
#define LET_MEMO_SIZE 4096
static LetMemo LetMemos[LET_MEMO_SIZE];

static inline void Store(void *v, int type, char *value) {
  if (type == 2)
    Vstrcpy((char *)v, getstring(value));
  else
    *(float *)v = getnumber(value);
}

void cmd_let(void) {
  char *p = cmdline, *end;
  int type;
  LetMemo &m = LetMemos[TextSlot(p, LET_MEMO_SIZE)];
  if (m.text == p && m.pgen == ProgramGeneration) {
    if (m.vgen == VarGeneration) {
      if (m.target) return Store(m.target, m.type, m.value);
      if (m.sub) return Store(ElementAt(m.array, m.type, m.sub), m.type, m.value);
    }
    void *v = findvarref(p, V_FIND, &end, &type);
    return Store(v, type, m.value);
  }
  const char eq = TKN(T_EQUAL);
  while (*p && *p != eq) p++;
  if (*p == 0) error("Unknown command");
  void *v = findvarref(cmdline, V_FIND, &end, &type);
  if (InProgramText(cmdline)) {
    const s_vartbl &e = vartbl[VarIndex];
    bool scalar = e.dims[0] == 0;
    char *sub = !scalar && e.dims[1] == 0 ? PlainSubscript(cmdline) : nullptr;
    m = {cmdline, ProgramGeneration, VarGeneration, p + 1, scalar ? v : nullptr, type, VarIndex, sub};
  }
  Store(v, type, p + 1);
}
