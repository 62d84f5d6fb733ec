// LET, written or implied: the statement loop sends every statement that
// does not start with a command token here.
// Module: commands.
#include "MemoOperand.h"

// An assignment met in program text: where its value starts, and while the
// variables stay as they were, the scalar it stores into or the array and
// subscript text of its element (neither: found again each time).
struct LetMemo {
  MemoTag tag;   // value ON_PROGRAM; target, array and sub ON_BOTH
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
  if (Knows(m.tag, p, ON_PROGRAM)) {
    if (Fresh(m.tag.made, ON_BOTH)) {
      if (m.target) return Store(m.target, m.type, m.value);
      if (m.sub) return Store(ElementAt(m.array, m.type, m.sub), m.type, m.value);
    }
    void *v = findvarref(p, V_FIND, &end, &type);
    return Store(v, type, m.value);
  }
  const char eq = TKN(T_EQUAL);
  while (*p && *p != eq) p++;
  if (*p == 0) error("Unknown command");
  MemoTag tag = TagNow(cmdline);
  void *v = findvarref(cmdline, V_FIND, &end, &type);
  if (InProgramText(cmdline)) {
    const s_vartbl &e = vartbl[VarIndex];
    bool scalar = e.dims[0] == 0;
    char *sub = !scalar && e.dims[1] == 0 ? PlainSubscript(cmdline) : nullptr;
    m = {tag, p + 1, scalar ? v : nullptr, type, VarIndex, sub};
  }
  Store(v, type, p + 1);
}
