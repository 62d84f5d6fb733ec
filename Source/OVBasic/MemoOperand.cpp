// Operands remembered by place, short names by spelling (MemoOperand.h).
// Module: OVBasic.
#include <cstdint>
#include <cstring>
#include "Expression.h"
#include "MemoOperand.h"

#define T_NBR 1
#define T_STR 2

OperandMemo OperandMemos[OPERAND_MEMO_SIZE];

// ---- number literals ---------------------------------------------------------------

char *GetLiteral(char *p, float *fa) {
  if (const OperandMemo *e = RememberedNumber(p)) {
    *fa = e->value;
    return e->end;
  }
  MemoTag tag = TagNow(p);
  char *end = GetNumberLiteral(p, fa);
  if (InProgramText(p)) {
    OperandMemo &e = OperandSlot(p);
    e = {tag, end, {}, 0, 0, O_NUMBER};
    e.value = *fa;
  }
  return end;
}

// ---- function brackets --------------------------------------------------------------

// Whether a function's arguments evaluate the same where they stand as in
// their copy: every quote closes before the bracket and holds no bracket, so
// no string literal runs past the copy's end and the bracket count is not
// thrown by one.
static bool QuotesKeepApart(const char *from, const char *to) {
  bool quoted = false;
  for (const char *q = from; q < to; q++) {
    if (*q == '"') quoted = !quoted;
    else if (quoted && (*q == '(' || *q == ')' || IsFunctionTkn(*q))) return false;
  }
  return !quoted;
}

char *ArgumentsEnd(char *p, char **inplace) {
  OperandMemo &e = OperandSlot(p);
  if (!(e.tag.at == p && e.kind == O_FUNCTION && Fresh(e.tag.made, ON_PROGRAM))) {
    MemoTag tag = TagNow(p);
    char *close = getclosebracket(p + 1);
    if (!InProgramText(p)) {
      *inplace = nullptr;
      return close;
    }
    e = {tag, close, {}, 0, 0, O_FUNCTION};
    e.inplace = QuotesKeepApart(p + 1, close);
  }
  *inplace = e.inplace && !Forgetful ? p + 1 : nullptr;
  return e.end;
}

// ---- variable references --------------------------------------------------------------

// The subscript text of a reference to a one-dimensional array, when
// evaluating it in place gives what the general path gives (which first
// splits it at commas and squeezes out its spaces): no comma, no quote, and
// no space between two characters that a squeeze would join.
char *PlainSubscript(char *p) {
  while (*p == ' ') p++;
  while (IsNameChar(*p)) p++;
  if (*p == '$') p++;
  if (*p != '(') return nullptr;
  char *sub = p + 1, *q = sub;
  int depth = 1;
  char prev = '(';
  for (;; q++) {
    unsigned char c = (unsigned char)*q;
    if (c == 0 || c == ',' || c == '"') return nullptr;
    if (c == ')' && --depth == 0) return sub;
    if (c == '(' || IsFunctionTkn((char)c)) depth++;
    if (c == ' ') {
      char *r = q;
      while (*r == ' ') r++;
      if ((IsNameChar(prev) || prev == '$') && (IsNameChar(*r) || *r == '$')) return nullptr;
      continue;
    }
    prev = (char)c;
  }
}

void *ElementAt(int idx, int type, char *sub) {
  if (StackDepth > STACK_DEPTH_LIMIT) error("Stack overflow. Expression is too complex");
  int i;
  const OperandMemo *sv = RememberedScalar(sub);
  const char *after = sv ? sv->end : nullptr;
  while (after && *after == ' ') after++;
  if (sv && sv->type == T_NBR && *after == ')' && StackDepth + 2 <= STACK_DEPTH_LIMIT) {
    i = OVround(*(float *)sv->addr);   // the subscript is one remembered variable
  } else {
    StackDepth++;
    i = getinteger(sub);
    StackDepth--;
  }
  void *element = ArrayElement(idx, type, i);
  VarIndex = idx;
  return element;
}

// A short scalar name met in a copy of the text is found by its folded
// spelling: up to 8 characters, "$" included, packed into one word.
struct NameMemo {
  uint64_t key;
  Stamp made;   // ON_VARIABLES: a spelling names the same entry until one is erased
  int idx;
};
#define NAME_MEMO_SIZE 256
static NameMemo NameMemos[NAME_MEMO_SIZE];

static void *FindByName(char *p, int action, char **end, int *type) {
  char *q = p;
  while (*q == ' ') q++;
  uint64_t key = 0;
  int n = 0;
  while (IsNameChar(*q) && n < 8) key = (key << 8) | casefold[(unsigned char)*q++], n++;
  if (*q == '$' && n < 8) key = (key << 8) | '$', n++, q++;
  if (n == 0 || IsNameChar(*q) || *q == '$' || *q == '(') return SearchVariables(p, action, end, type);
  NameMemo &e = NameMemos[(key * 0x9E3779B97F4A7C15ull) >> 56];
  if (e.key == key && Fresh(e.made, ON_VARIABLES)) {
    s_vartbl &v = vartbl[e.idx];
    VarIndex = e.idx;
    *end = q;
    *type = v.type;
    return v.type == T_STR ? (void *)v.val.s : (void *)&v.val.f;
  }
  Stamp made = Generations;
  void *addr = SearchVariables(p, action, end, type);
  e = {key, made, VarIndex};
  return addr;
}

void *findvarref(char *p, int action, char **end, int *type) {
  if (action != V_FIND && action != V_NOFIND_ERR) return SearchVariables(p, action, end, type);
  if (!InProgramText(p)) return FindByName(p, action, end, type);
  OperandMemo &e = OperandSlot(p);
  if (e.tag.at == p && (e.kind == O_SCALAR || e.kind == O_ELEMENT) && Fresh(e.tag.made, ON_BOTH)) {
    *end = e.end;
    *type = e.type;
    if (e.kind == O_ELEMENT) return ElementAt(e.idx, e.type, e.sub);
    VarIndex = e.idx;
    return e.addr;
  }
  MemoTag tag = TagNow(p);
  void *addr = SearchVariables(p, action, end, type);
  const s_vartbl &v = vartbl[VarIndex];
  if (v.dims[0] == 0) {
    e = {tag, *end, {addr}, (short)VarIndex, (unsigned char)*type, O_SCALAR};
  } else if (v.dims[1] == 0) {
    if (char *sub = PlainSubscript(p)) {
      e = {tag, *end, {}, (short)VarIndex, (unsigned char)*type, O_ELEMENT};
      e.sub = sub;
    }
  }
  return addr;
}

void *findvar(char *p, int action) {
  char *end;
  int type;
  return findvarref(p, action, &end, &type);
}
