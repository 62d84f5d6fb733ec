// Remembered numeric expressions (see ExprCache.h).
#include <cstring>
#include "ExprCache.h"
#include "TextCache.h"

Remembered ExprMemory[EXPR_CACHE_SIZE];

namespace {
// Functions of one number whose handler does nothing but evaluate its
// argument text once: they can read that text where it stands in the
// program, since evaluation ends at the closing bracket either way.
bool TakesTheTextInPlace(int row) {
  switch (row) {
    case T_ABS: case T_ATN: case T_COS: case T_EXP: case T_FIX: case T_INT:
    case T_LOG: case T_SGN: case T_SIN: case T_SQR: case T_TAN: case T_CINT:
      return true;
    default:
      return false;
  }
}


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

  void Emit(Step s) {
    if (n == MAX_STEPS) ok = false;
    else code[n++] = s;
  }
  static int OperatorAfter(char *&q) {
    int o;
    q = ::OperatorAfter(q, &o);
    return o;
  }
  // One operand; returns the operator that follows it (255: none).
  int Operand(char *&q, int level) {
    if (level > depth) depth = level;
    while (*q == ' ') q++;
    char c = *q;
    if (c == TKN(T_NOT) || c == TKN(T_SUB)) {
      q++;
      int o = Operand(q, level + 1);
      Emit({c == TKN(T_NOT) ? K_NOT : K_NEG, 0, 0, {0}});
      return o;
    }
    if ((unsigned char)c >= 0x80 && TakesTheTextInPlace((unsigned char)c - 0x80)) {
      Step s{K_FUNC, (unsigned char)((unsigned char)c - 0x80), (short)level, {0}};
      s.arg = q + 1;
      q = getclosebracket(q + 1) + 1;
      Emit(s);
      return OperatorAfter(q);
    }
    if (c == '(') {
      q++;
      Expression(q, level + 1);
      while (*q == ' ') q++;
      if (*q != ')') return ok = false, 255;
      q++;
    } else if (IsNameStart(c)) {
      char *name = q;
      while (IsNameChar(*q)) q++;
      if (*q == '$') return ok = false, 255;
      Step s{K_VAR, 0, 0, {0}};
      if (*q != '(') {
        // the general path has just found or made this variable: no side effect here
        s.v = (float *)findvar(name, V_FIND);
      } else {
        // an element of a one-dimensional numeric array, its subscript read in
        // place; the array is looked up by name, so the subscript is not evaluated again
        int idx = ArrayEntry(name, (int)(q - name));
        if (idx < 0 || vartbl[idx].dims[1] != 0 || !PlainSubscript(name)) return ok = false, 255;
        s.idx = (short)idx;
        q++;
        Expression(q, level + 2);
        while (*q == ' ') q++;
        if (*q != ')') return ok = false, 255;
        q++;
        s.kind = K_ELEM;
      }
      Emit(s);
    } else if (IsDigit(c) || c == '.') {
      Step s{K_CONST, 0, 0, {0}};
      q = GetLiteral(q, &s.k);
      Emit(s);
    } else {
      return ok = false, 255;
    }
    return OperatorAfter(q);
  }
  void Expression(char *&q, int level) {
    unsigned char pending[8];
    int np = 0;
    int o = Operand(q, level);
    while (ok && o != 255) {
      const s_tokentbl &row = tokentbl[o];
      if (o == T_NOT || !(row.type & KW_NUMBER)) {
        ok = false;
        return;
      }
      pending[np++] = (unsigned char)o;
      o = Operand(q, level);
      while (np > 0 && (o == 255 || tokentbl[pending[np - 1]].precedence <= tokentbl[o].precedence))
        Emit({K_OP, pending[--np], 0, {0}});
    }
  }
};
}  // namespace

static Shape ShapeOf(int op) {
  switch (op) {
    case T_ADD: return S_ADD;
    case T_SUB: return S_SUB;
    case T_MUL: return S_MUL;
    case T_LT: return S_LT;
    case T_GT: return S_GT;
    case T_EQUAL: return S_EQ;
    case T_NE: return S_NE;
    case T_LTE: case T_LTE2: return S_LE;
    case T_GTE: case T_GTE2: return S_GE;
    default: return S_STEPS;   // the operator's own handler, errors and all
  }
}

static const float *OperandOf(const Step &s) {
  if (s.kind == K_CONST) return &s.k;
  if (s.kind == K_VAR) return s.v;
  return nullptr;
}

void Remember(char *p, char *end) {
  if (!InProgramText(p)) return;
  Compiler c;
  char *q = p;
  if (end)
    c.Expression(q, 1);
  else
    c.ok = false;   // known not to qualify: nothing to read
  Remembered &r = ExprMemory[TextSlot(p, EXPR_CACHE_SIZE)];
  r.p = p;
  r.pgen = ProgramGeneration;
  r.vgen = VarGeneration;
  r.end = end;
  r.depth = c.depth;
  r.n = (c.ok && q == end) ? c.n : -1;
  for (int i = 0; i < c.n; i++) r.code[i] = c.code[i];
  r.shape = S_STEPS;
  const Step *s = r.code;
  if (r.n == 1 && (r.a = OperandOf(s[0]))) {
    r.b = r.a;
    r.shape = S_ONE;
  } else if (r.n == 3 && s[2].kind == K_OP && (r.a = OperandOf(s[0])) && (r.b = OperandOf(s[1]))) {
    r.shape = ShapeOf(s[2].op);
  }
}

static inline float Operand(const Step &s) { return s.kind == K_CONST ? s.k : *s.v; }

// A function as getvalue calls it: a temporary string for its argument (the
// same slot and heap the copy takes), the handler at its own evaluator level.
static inline float Function(const Step &s, int entry) {
  int depth = StackDepth;
  StackDepth = entry + s.idx;
  GetTempStringSpace();
  ep = s.arg;
  ArgsInPlace = nullptr;
  targ = tokentbl[s.op].type & 0xC3;
  tokentbl[s.op].fptr();
  StackDepth = depth;
  return fret;
}

// An array element as findvar reaches it: the subscript rounded, then checked.
static inline float Element(int idx, float subscript) {
  int i = OVround(subscript);
  if (i < OptionBase) error("Invalid array dimension");
  const s_vartbl &v = vartbl[idx];
  if (i > v.dims[0]) error("Array index out of bounds");
  return v.val.fa[i - OptionBase];
}

static inline float Operate(int op, float a, float b) {
  int cmp = (a > b) - (a < b);   // the comparison handlers' three-way compare
  switch (op) {
    case T_ADD: return a + b;
    case T_SUB: return a - b;
    case T_MUL: return a * b;
    case T_LT: return cmp < 0;
    case T_GT: return cmp > 0;
    case T_EQUAL: return cmp == 0;
    case T_NE: return cmp != 0;
    case T_LTE: case T_LTE2: return cmp <= 0;
    case T_GTE: case T_GTE2: return cmp >= 0;
    default:   // the operator's own handler, errors and all
      farg1 = a;
      farg2 = b;
      targ = 1;
      tokentbl[op].fptr();
      return fret;
  }
}

int RunSteps(const Remembered &r, float *f, char **end) {
  if (r.n < 0 || StackDepth + r.depth > STACK_DEPTH_LIMIT) return -1;   // the general path, and its message
  const Step *c = r.code;
  float stack[MAX_STEPS];
  int sp = 0;
  const int entry = StackDepth;
  for (int i = 0; i < r.n; i++) {
    const Step &s = c[i];
    switch (s.kind) {
      case K_CONST:
      case K_VAR: stack[sp++] = Operand(s); break;
      case K_NEG: stack[sp - 1] = -stack[sp - 1]; break;
      case K_NOT: stack[sp - 1] = stack[sp - 1] == 0 ? 1.0f : 0.0f; break;
      case K_ELEM: stack[sp - 1] = Element(s.idx, stack[sp - 1]); break;
      case K_FUNC: stack[sp++] = Function(s, entry); break;
      case K_OP: {
        float b = stack[--sp];
        stack[sp - 1] = Operate(s.op, stack[sp - 1], b);
        break;
      }
    }
  }
  *f = stack[0];
  *end = r.end;
  return 1;
}
