// LET, written or implied: the statement loop sends every statement that
// does not start with a command token here.
// Module: commands.
#include "BoundNumber.h"
#include "MemoOperand.h"
#include "MemoStatement.h"
#include "Operators.h"

// An assignment met in program text: where its value starts, and while the
// variables stay as they were, the scalar it stores into or the array and
// subscript text of its element (neither: found again each time). A numeric
// one is bound as well where it can be: its value and an element's
// subscript, each read straight from a scalar or constant when it is one,
// and the store that fits them in `run`.
struct LetMemo {
  MemoTag tag;   // value ON_PROGRAM; everything else ON_BOTH
  char *value;
  void *target;
  int type;
  int array;
  char *sub;
  BoundLet b;    // b.store null: not bound
  bool retry;    // not bound for taking another's slot: bind when met again
};
#define LET_MEMO_SIZE 4096
static LetMemo LetMemos[LET_MEMO_SIZE];

static inline void Store(void *v, int type, char *value) {
  if (type == 2)
    Vstrcpy((char *)v, getstring(value));
  else
    *(float *)v = getnumber(value);
}

// The bound stores: an element's subscript first, then the value, as the
// text reads them.
// In line in their bound statements (LetBound), and called through b.store.
template <bool FROM> static inline float Value(const BoundLet &m) { return FROM ? *m.from : RunNumber(m.number); }
template <bool FROM> [[gnu::always_inline]] static inline void ToScalar(const BoundLet &m) { *m.target = Value<FROM>(m); }
template <bool AT, bool FROM> [[gnu::always_inline]] static inline void ToElement(const BoundLet &m) {
  int i = RoundedInt(AT ? *m.at : RunNumber(m.subscript));
  float *to = (float *)ArrayElement(m.array, 1, i);
  VarIndex = m.array;
  *to = Value<FROM>(m);
}

// Every other way (cmd_let runs a fresh bound store itself): the memo's
// parts that still hold, or the text, read and bound for the next time.
[[gnu::noinline]] static void LetFromText(LetMemo &m) {
  char *p = cmdline, *end;
  int type;
  if (Knows(m.tag, p, ON_PROGRAM)) {
    if (Fresh(m.tag.made, ON_BOTH)) {
      if (m.retry) {   // the slot is its own now: read afresh, and bound
        m.tag.at = nullptr;
        return LetFromText(m);
      }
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
  // Two assignments taking turns at one slot bind nothing: they would use
  // up the room for bound numbers.
  bool evicts = m.tag.at && m.tag.at != cmdline && Fresh(m.tag.made, ON_BOTH);
  MemoTag tag = TagNow(cmdline);
  void *v = findvarref(cmdline, V_FIND, &end, &type);
  if (!InProgramText(cmdline)) return Store(v, type, value);
  const s_vartbl &e = vartbl[VarIndex];
  bool scalar = e.dims[0] == 0;
  int array = VarIndex;
  char *sub = !scalar && e.dims[1] == 0 ? PlainSubscript(cmdline) : nullptr;
  m = {tag, value, scalar ? v : nullptr, type, array, sub, {}, false};
  if (type == 2) return Store(v, type, value);
  float f;
  char *s;
  int t = 1;
  char *after = evaluate(value, &f, &s, &t);
  *(float *)v = f;
  // bound now, for the next time: the value, and an element's subscript
  if (!scalar && !sub) return;
  if (evicts) {
    m.retry = true;
    return;
  }
  const BoundNumber *subscript = sub ? BindNumber(sub, getclosebracket(sub), 2) : nullptr;
  if (sub && !subscript) return;
  const BoundNumber *number = BindNumber(value, after);
  if (!number) return;
  BoundLet &b = m.b;
  b = {nullptr, scalar ? (float *)v : nullptr, array, number, LoneOperand(number), subscript,
       subscript ? LoneOperand(subscript) : nullptr};
  if (scalar) b.store = b.from ? ToScalar<true> : ToScalar<false>;
  else if (b.at) b.store = b.from ? ToElement<true, true> : ToElement<true, false>;
  else b.store = b.from ? ToElement<false, true> : ToElement<false, false>;
}

// A statement bound to its store that finds the variables changed: read
// again (and bound anew) as a statement met for the first time.
[[gnu::noinline]] static char *LetAgain(BoundStatement &s) {
  s.bound = nullptr;
  ThisStatement = &s;
  cmd_let();
  ThisStatement = nullptr;
  return nextstmt;
}

// The statement's own store, while the variables are as they were.
template <void (*STORE)(const BoundLet &)> static char *LetBound(BoundStatement &s) {
  nextstmt = s.end;
  cmdline = s.args;
  if (Fresh(s.let.made, ON_BOTH) && StackDepth <= STACK_DEPTH_LIMIT - BOUND_DEPTH) [[likely]] {
    STORE(s.let.b);
    return nextstmt;
  }
  return LetAgain(s);
}

static char *(*LetBoundFor(void (*store)(const BoundLet &)))(BoundStatement &) {
  if (store == ToScalar<true>) return LetBound<ToScalar<true>>;
  if (store == ToScalar<false>) return LetBound<ToScalar<false>>;
  if (store == ToElement<true, true>) return LetBound<ToElement<true, true>>;
  if (store == ToElement<true, false>) return LetBound<ToElement<true, false>>;
  if (store == ToElement<false, true>) return LetBound<ToElement<false, true>>;
  return LetBound<ToElement<false, false>>;
}

void cmd_let(void) {
  LetMemo &m = LetMemos[TextSlot(cmdline, LET_MEMO_SIZE)];
  if (m.tag.at == cmdline && Fresh(m.tag.made, ON_BOTH) && m.b.store && StackDepth <= STACK_DEPTH_LIMIT - BOUND_DEPTH)
    m.b.store(m.b);
  else
    LetFromText(m);
  if (!m.b.store || !Knows(m.tag, cmdline, ON_BOTH)) return;
  if (BoundStatement *s = Binding(cmdline)) {
    s->let = {m.tag.made, m.b};
    s->bound = LetBoundFor(m.b.store);
    // a lone scalar or constant stored, into a scalar or by one: no string, no wait
    s->quiet = m.b.from && (m.b.target || m.b.at);
  }
}
