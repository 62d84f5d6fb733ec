// Remembered expressions (MemoExpr.h).
// Module: OVBasic.
#include <cstring>
#include "MemoExpr.h"
#include "MemoOperand.h"

Remembered ExprMemos[EXPR_MEMO_SIZE];
Step ExprSteps[EXPR_STEPS];
static int StepsUsed;    // of ExprSteps, handed out in turn
static int CallingOut;   // remembered sequences in a function call just now: their steps must stay put

namespace {
constexpr int kNumber = 1, kString = 2;   // the evaluator's types


// The entry of the array named by the len characters at name, or -1.
int ArrayEntry(const char *name, int len) {
  char want[MAXVARLEN + 2];
  if (len > MAXVARLEN - 1) return -1;
  memcpy(want, name, (size_t)len);
  strcpy(want + len, "(");
  for (int i = 0; i < varcnt; i++)
    if (vartbl[i].type == 1 && vartbl[i].dims[0] != 0 && strcasecmp(vartbl[i].name, want) == 0) return i;
  return -1;
}

// ---- reading the text the way getvalue and evaluate do ----------------------------
struct Compiler {
  Step code[MAX_STEPS];
  int n = 0, depth = 0;
  bool ok = true;
  int types[MAX_STEPS];   // of the values the steps so far leave, bottom first
  int nt = 0;

  void Emit(Step s) {
    if (n == MAX_STEPS) ok = false;
    else code[n++] = s;
  }
  void Push(int t) { types[nt++] = t; }
  static int OperatorAfter(char *&q) {
    int o;
    q = ::OperatorAfter(q, &o);
    return o;
  }
  int Fail() {
    ok = false;
    return 255;
  }
  // One operand; returns the operator that follows it (255: none).
  int Operand(char *&q, int level) {
    if (level > depth) depth = level;
    if (nt == MAX_STEPS) return Fail();
    while (*q == ' ') q++;
    char c = *q;
    unsigned char u = (unsigned char)c;
    if (c == TKN(T_NOT) || c == TKN(T_SUB)) {
      q++;
      int o = Operand(q, level + 1);
      if (!ok || types[nt - 1] != kNumber) return Fail();
      Emit({c == TKN(T_NOT) ? K_NOT : K_NEG, 0, 0, 0, false, {0}});
      return o;
    }
    if (tokentype[u] & (KW_FUNCTION | KW_BAREFUNC)) {
      int row = u - 0x80;
      Step s{K_CALL, (unsigned char)row, (short)level, 0, false, {0}};
      s.arg = q;
      if (tokentype[u] & KW_FUNCTION) {
        char *inplace;
        char *close = ArgumentsEnd(q, &inplace);
        if (close - q - 1 >= STRINGSIZE) return Fail();
        s.len = (unsigned char)(close - q - 1);
        s.inplace = inplace != nullptr;
        q = close + 1;
      } else {
        q++;
      }
      Emit(s);
      Push(tokentbl[row].type & KW_NUMBER ? kNumber : kString);
      return OperatorAfter(q);
    }
    if (c == '(') {
      q++;
      int before = nt;
      Expression(q, level + 1);
      while (*q == ' ') q++;
      if (!ok || nt != before + 1 || *q != ')') return Fail();
      q++;
    } else if (IsNameStart(c)) {
      char *name = q;
      while (IsNameChar(*q)) q++;
      if (*q == '$') {
        if (q[1] == '(') return Fail();
        q++;
        Step s{K_SVAR, 0, 0, 0, false, {0}};
        s.s = (char *)findvar(name, V_FIND);   // found or made by the general path just now
        Emit(s);
        Push(kString);
        return OperatorAfter(q);
      }
      Step s{K_VAR, 0, 0, 0, false, {0}};
      if (*q != '(') {
        // the general path has just found or made this variable: no side effect here
        s.v = (float *)findvar(name, V_FIND);
      } else {
        // an element of a one-dimensional numeric array, its subscript read in
        // place; the array is looked up by name, so the subscript is not evaluated again
        int idx = ArrayEntry(name, (int)(q - name));
        if (idx < 0 || vartbl[idx].dims[1] != 0 || !PlainSubscript(name)) return Fail();
        s.idx = (short)idx;
        q++;
        int before = nt;
        Expression(q, level + 2);
        while (*q == ' ') q++;
        if (!ok || nt != before + 1 || types[--nt] != kNumber || *q != ')') return Fail();
        q++;
        s.kind = K_ELEM;
      }
      Emit(s);
      Push(kNumber);
    } else if (c == '"') {
      char *text = ++q;
      while (*q && *q != '"') q++;
      if (q - text >= STRINGSIZE) return Fail();
      Step s{K_SLIT, 0, (short)(q - text), 0, false, {0}};
      s.arg = text;
      if (*q == '"') q++;
      Emit(s);
      Push(kString);
    } else if (IsDigit(c) || c == '.') {
      Step s{K_CONST, 0, 0, 0, false, {0}};
      q = GetLiteral(q, &s.k);
      Emit(s);
      Push(kNumber);
    } else {
      return Fail();
    }
    return OperatorAfter(q);
  }
  // An infix operator on the two values on top: the checks Apply makes,
  // made once here, and the type the handler leaves.
  void Operator(int o) {
    int t2 = types[--nt], t1 = types[nt - 1];
    const s_tokentbl &row = tokentbl[o];
    if (t1 != t2 || !(row.type & KW_OPERATOR) || !(row.type & t2) || o == T_NOT) {
      ok = false;
      return;
    }
    Emit({t2 == kString ? K_SOP : K_OP, (unsigned char)o, 0, 0, false, {0}});
    if (t2 == kString && o != T_ADD) types[nt - 1] = kNumber;   // a comparison
  }
  void Expression(char *&q, int level) {
    unsigned char pending[8];
    int np = 0;
    int o = Operand(q, level);
    while (ok && o != 255) {
      if (np == 8) {
        ok = false;
        return;
      }
      pending[np++] = (unsigned char)o;
      o = Operand(q, level);
      while (ok && np > 0 && (o == 255 || tokentbl[pending[np - 1]].precedence <= tokentbl[o].precedence))
        Operator(pending[--np]);
    }
  }
};
}  // namespace

static const float *OperandOf(const Step &s) {
  if (s.kind == K_CONST) return &s.k;
  if (s.kind == K_VAR) return s.v;
  return nullptr;
}

// A number or scalar read just before the operator that takes it as its right
// operand is read by that operator's step: nothing can run between the two.
static int Fuse(Step *code, int n) {
  int out = 0;
  for (int i = 0; i < n; i++) {
    Step s = code[i];
    if ((s.kind == K_CONST || s.kind == K_VAR) && i + 1 < n && code[i + 1].kind == K_OP) {
      s.kind = s.kind == K_CONST ? K_OPK : K_OPV;
      s.op = code[++i].op;
    }
    code[out++] = s;
  }
  return out;
}

// Room for n steps, or null when there is none to be had just now: a
// sequence in a function call may not lose its steps.
static Step *TakeSteps(int n) {
  if (StepsUsed + n > EXPR_STEPS) {
    if (CallingOut) return nullptr;
    for (Remembered &r : ExprMemos) r.tag.at = nullptr;
    StepsUsed = 0;
  }
  Step *s = ExprSteps + StepsUsed;
  StepsUsed += n;
  return s;
}

int ReadSteps(char *p, char *end, int type, int level, Step *code, int *depth) {
  Compiler c;
  char *q = p;
  c.Expression(q, level);
  if (!(c.ok && q == end && c.nt == 1 && c.types[0] == type && c.depth <= 255)) return -1;
  for (int i = 0; i < c.n; i++) code[i] = c.code[i];
  *depth = c.depth;
  return c.n;
}

void Remember(char *p, char *end, int type) {
  if (!InProgramText(p) || Forgetful) return;
  MemoTag tag = TagNow(p);
  Step code[MAX_STEPS];
  int depth = 0;
  int n = ReadSteps(p, end, type, 1, code, &depth);
  const Step *s = code;
  Shape shape = S_STEPS;
  if (n == 1 && s[0].kind == K_SVAR) shape = S_STRING;
  else if (n == 1 && s[0].kind == K_CALL) shape = S_CALL;
  else if (type == 1 && n == 1 && OperandOf(s[0])) shape = S_ONE;
  else if (type == 1 && n == 3 && s[2].kind == K_OP && OperandOf(s[0]) && OperandOf(s[1]))
    shape = IsPlainNumberOp(s[2].op) ? S_PLAIN : S_OPERATOR;
  // A number that needs more than a read or a plain operator is run bound,
  // unless it takes the slot of another text's fresh memo: two texts taking
  // turns at one slot would use up the room for bound numbers.
  Remembered &was = ExprMemos[TextSlot(p, EXPR_MEMO_SIZE)];
  bool evicts = was.tag.at && was.tag.at != p && Fresh(was.tag.made, ON_BOTH);
  bool bindable = type == 1 && n > 0 && shape <= S_OPERATOR;
  const BoundNumber *bound = bindable && !evicts ? BindNumber(p, end) : nullptr;
  if (bound) depth = bound->depth;
  if (shape == S_STEPS && n > 0) n = Fuse(code, n);
  int kept = bound ? 0 : n;
  Step *steps = kept > 0 ? TakeSteps(kept) : ExprSteps;
  if (!steps) return;
  for (int i = 0; i < kept; i++) steps[i] = code[i];
  Remembered &r = ExprMemos[TextSlot(p, EXPR_MEMO_SIZE)];
  r.tag = tag;
  r.end = end;
  r.a = r.b = nullptr;
  r.bound = bound;
  r.retry = bindable && evicts;
  r.n = (short)n;
  r.first = (unsigned short)(steps - ExprSteps);
  r.depth = (unsigned char)depth;
  r.type = (unsigned char)type;
  r.shape = shape;
  if (bound) return;
  r.op = shape == S_PLAIN || shape == S_OPERATOR ? steps[2].op : 0;
  if (shape == S_STRING) r.str = steps[0].s;
  if (shape == S_ONE) r.a = r.b = OperandOf(steps[0]);
  if (shape == S_PLAIN || shape == S_OPERATOR) r.a = OperandOf(steps[0]), r.b = OperandOf(steps[1]);
}

static inline float Operand(const Step &s) { return s.kind == K_CONST ? s.k : *s.v; }

// An array element as findvar reaches it: the subscript rounded, then checked.
static inline float Element(int idx, float subscript) { return *(float *)ArrayElement(idx, 1, OVround(subscript)); }

static inline float Operate(int op, float a, float b) {
  if (IsPlainNumberOp(op)) return PlainNumberOp(op, a, b);
  farg1 = a;   // the operator's own handler, errors and all
  farg2 = b;
  targ = 1;
  tokentbl[op].fptr();
  return fret;
}

// A function as getvalue calls it, its arguments copied into a temporary
// string; its result is left in fret or sret.
static inline void Call(const Step &s, int entry) {
  struct Out {
    Out() { CallingOut++; }
    ~Out() { CallingOut--; }
  } out;
  int depth = StackDepth;
  StackDepth = entry + s.idx;
  CallFunction(s.arg, s.len, s.inplace);
  StackDepth = depth;
}

static int RunLoop(const Remembered &r, float *f, char **str, int *t, char **end);

int RunSteps(const Remembered &r, float *f, char **str, int *t, char **end) {
  if (r.n < 0 || StackDepth + r.depth > STACK_DEPTH_LIMIT) return -1;   // the general path, and its message
  if (r.retry) {   // the slot is its own now: read afresh, and bound
    ExprMemos[TextSlot(r.tag.at, EXPR_MEMO_SIZE)].tag.at = nullptr;
    return 0;
  }
  if (r.bound) {
    const BoundNumber *b = r.bound;   // read before it runs, which may remember other text in r
    *end = r.end;
    *f = b->run(b);
    *str = nullptr;
    *t = 1;
    return 1;
  }
  if (r.shape == S_CALL) {
    const int type = r.type;   // read before the call, which may remember other text
    *end = r.end;
    Call(ExprSteps[r.first], StackDepth);
    if (type == 1) {
      *f = fret;
      *str = nullptr;
    } else {
      *str = sret;
    }
    *t = type;
    return 1;
  }
  if (r.shape != S_OPERATOR) return RunLoop(r, f, str, t, end);
  *f = Operate(r.op, *r.a, *r.b);
  *str = nullptr;
  *t = 1;
  *end = r.end;
  return 1;
}

__attribute__((noinline)) static int RunLoop(const Remembered &r, float *f, char **str, int *t, char **endp) {
  const Step *c = ExprSteps + r.first;
  const int type = r.type;
  char *const end = r.end;
  union Value {
    float f;
    char *s;
  } stack[MAX_STEPS];
  int sp = 0;
  const int entry = StackDepth;
  for (const Step *step = c, *last = c + r.n; step < last; step++) {
    const Step &s = *step;
    switch (s.kind) {
      case K_CONST:
      case K_VAR: stack[sp++].f = Operand(s); break;
      case K_NEG: stack[sp - 1].f = -stack[sp - 1].f; break;
      case K_NOT: stack[sp - 1].f = NotOf(stack[sp - 1].f); break;
      case K_ELEM: stack[sp - 1].f = Element(s.idx, stack[sp - 1].f); break;
      case K_SVAR: stack[sp++].s = s.s; break;
      case K_SLIT: stack[sp++].s = StringLiteral(s.arg, (size_t)s.idx); break;
      case K_CALL:
        Call(s, entry);
        if (tokentbl[s.op].type & KW_NUMBER) stack[sp++].f = fret;
        else stack[sp++].s = sret;
        break;
      case K_OP: {
        float b = stack[--sp].f;
        stack[sp - 1].f = Operate(s.op, stack[sp - 1].f, b);
        break;
      }
      case K_OPK: stack[sp - 1].f = Operate(s.op, stack[sp - 1].f, s.k); break;
      case K_OPV: stack[sp - 1].f = Operate(s.op, stack[sp - 1].f, *s.v); break;
      case K_SOP:
        sarg2 = stack[--sp].s;
        sarg1 = stack[sp - 1].s;
        targ = 2;
        tokentbl[s.op].fptr();
        if (s.op == T_ADD) stack[sp - 1].s = sret;
        else stack[sp - 1].f = fret;
        break;
    }
  }
  *t = type;
  if (type == 1) {
    *f = stack[0].f;
    *str = nullptr;
  } else {
    *str = stack[0].s;
  }
  *endp = end;
  return 1;
}
