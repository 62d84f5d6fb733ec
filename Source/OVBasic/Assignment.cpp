// LET, written or implied: the statement loop sends every statement that
// does not start with a command token here.
// Module: commands.
#include "BoundNumber.h"
#include "MemoOperand.h"
#include "Operators.h"

// An assignment met in program text: where its value starts, and while the
// variables stay as they were, the scalar it stores into or the array and
// subscript text of its element (neither: found again each time), with a
// numeric value, and an element's subscript, bound where they can be.
struct LetMemo {
  MemoTag tag;   // value ON_PROGRAM; target, array, sub, number and subscript ON_BOTH
  char *value;
  void *target;
  int type;
  int array;
  char *sub;
  const BoundNumber *number;      // the value
  const BoundNumber *subscript;   // the element's, with number
};
#define LET_MEMO_SIZE 4096
static LetMemo LetMemos[LET_MEMO_SIZE];

static inline void Store(void *v, int type, char *value) {
  if (type == 2)
    Vstrcpy((char *)v, getstring(value));
  else
    *(float *)v = getnumber(value);
}

// Runs a bound assignment: its subscript, then its value, as the text would.
static inline void StoreBound(const LetMemo &m) {
  float *to = (float *)m.target;
  if (m.subscript) {
    to = (float *)ArrayElement(m.array, 1, RoundedInt(RunNumber(m.subscript)));
    VarIndex = m.array;
  }
  *to = RunNumber(m.number);
}

// Every other way: the memo's parts that still hold, or the text, read and
// bound for the next time.
[[gnu::noinline]] static void LetFromText(LetMemo &m) {
  char *p = cmdline, *end;
  int type;
  if (Knows(m.tag, p, ON_PROGRAM)) {
    if (Fresh(m.tag.made, ON_BOTH)) {
      if (m.number && StackDepth <= STACK_DEPTH_LIMIT - BOUND_DEPTH) return StoreBound(m);
      if (m.target) return Store(m.target, m.type, m.value);
      if (m.sub) return Store(ElementAt(m.array, m.type, m.sub), m.type, m.value);
    }
    void *v = findvarref(p, V_FIND, &end, &type);
    return Store(v, type, m.value);
  }
  const char eq = TKN(T_EQUAL);
  while (*p && *p != eq) p++;
  if (*p == 0) error("Unknown command");
  char *value = p + 1;
  MemoTag tag = TagNow(cmdline);
  void *v = findvarref(cmdline, V_FIND, &end, &type);
  if (!InProgramText(cmdline)) return Store(v, type, value);
  const s_vartbl &e = vartbl[VarIndex];
  bool scalar = e.dims[0] == 0;
  int array = VarIndex;
  char *sub = !scalar && e.dims[1] == 0 ? PlainSubscript(cmdline) : nullptr;
  m = {tag, value, scalar ? v : nullptr, type, array, sub, nullptr, nullptr};
  if (type == 2) return Store(v, type, value);
  float f;
  char *s;
  int t = 1;
  char *after = evaluate(value, &f, &s, &t);
  *(float *)v = f;
  // bound now, for the next time: the value, and an element's subscript
  if (!scalar && !sub) return;
  const BoundNumber *subscript = sub ? BindNumber(sub, getclosebracket(sub), 2) : nullptr;
  if (sub && !subscript) return;
  if (const BoundNumber *number = BindNumber(value, after)) m.number = number, m.subscript = subscript;
}

void cmd_let(void) {
  LetMemo &m = LetMemos[TextSlot(cmdline, LET_MEMO_SIZE)];
  if (m.tag.at == cmdline && Fresh(m.tag.made, ON_BOTH) && m.number && StackDepth <= STACK_DEPTH_LIMIT - BOUND_DEPTH)
    [[likely]] return StoreBound(m);
  LetFromText(m);
}
