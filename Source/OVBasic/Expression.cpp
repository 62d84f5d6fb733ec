// The expression evaluator: one pass over tokenised text, no parse tree.
// Operands and results travel through the farg/sarg/fret/sret registers;
// string results live in temporary strings that are all freed after each
// statement.
// Module: OVBasic.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include "Expression.h"
#include "MemoExpr.h"
#include "MemoOperand.h"
#include "Operators.h"

float farg1, farg2, fret;
char *sarg1, *sarg2, *sret, *ep;
int StackDepth;

#define T_NBR 1
#define T_STR 2

char *CtoV(char *p) {
  size_t len = strlen(p);
  if (len >= STRINGSIZE) error("String is too long");
  memmove(p + 1, p, len);
  p[0] = (char)len;
  return p;
}

char *VtoC(char *p) {
  size_t len = (unsigned char)p[0];
  memmove(p, p + 1, len);
  p[len] = 0;
  return p;
}

void Vstrcpy(char *dest, const char *src) { memmove(dest, src, (size_t)(unsigned char)*src + 1); }

int OVround(float x) { return RoundedInt(x); }
void IntegerTooLarge() { error("Number too large for an integer"); }

void NumberText(char *out, size_t size, const char *fmt, float f) {
  if (f > -1e6f && f < 1e6f && f == (float)(int)f && !(f == 0 && std::signbit(f)) && size >= 9) {
    int v = (int)f;
    char digits[8];
    int n = 0;
    unsigned u = v < 0 ? 0u - (unsigned)v : (unsigned)v;
    do digits[n++] = (char)('0' + u % 10); while (u /= 10);
    char *o = out;
    if (v < 0) *o++ = '-';
    else if (fmt[1] == ' ') *o++ = ' ';
    while (n) *o++ = digits[--n];
    *o = 0;
    return;
  }
  snprintf(out, size, fmt, (double)f);
}

// The C library of the board has a 32-bit long: its strtol saturates there.
static long strtol32(const char *s, char **end, int base) {
  long v = strtol(s, end, base);
  if (v > 2147483647L) return 2147483647L;
  if (v < -2147483647L - 1) return -2147483647L - 1;
  return v;
}

// A number literal, ending before the next token or control byte. Plain
// decimals with few digits are computed exactly as strtod would round them
// (both operands of the division are exact doubles, so one rounding gives
// strtod's double); anything else goes to strtod itself.
static const double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                     1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
char *GetNumberLiteral(char *p, float *fa) {
  char *q = p;
  unsigned long long mant = 0;
  int digits = 0, frac = 0;
  bool dot = false, fast = true;
  for (;; q++) {
    unsigned char c = (unsigned char)*q;
    if (c >= '0' && c <= '9') {
      if (mant < 100000000000000ULL) {
        mant = mant * 10 + (c - '0');
        digits++;
        if (dot) frac++;
      } else {
        fast = false;
        break;
      }
    } else if (c == '.' && !dot) {
      dot = true;
    } else {
      if (IsNameChar((char)c)) fast = false;
      break;
    }
  }
  // leading zeros of a fraction add no value but still count in frac
  if (fast && digits > 0 && frac < (int)(sizeof PowersOfTen / sizeof PowersOfTen[0])) {
    double d = (double)mant;
    if (frac) d /= PowersOfTen[frac];
    *fa = (float)d;
    return q;
  }
  char lit[STRINGSIZE];
  int n = 0;
  while (n < STRINGSIZE - 1 && (unsigned char)p[n] >= 0x20 && (unsigned char)p[n] < 0x80) {
    lit[n] = p[n];
    n++;
  }
  lit[n] = 0;
  char *end;
  *fa = (float)strtod(lit, &end);
  // No digits for the C library (a lone dot, ".E5"): the number the
  // tokeniser copied is 0, and all of it is read.
  if (end == lit) return p + (NumberRunEnd(p) - p);
  return p + (end - lit);
}

static inline bool IsFunctionToken(unsigned char c) { return tokentype[c] & (KW_FUNCTION | KW_BAREFUNC); }

__attribute__((noinline)) static char *GetValueSlow(char *p, float *fa, char **sa, int *oo, int *ta) {
  if (++StackDepth > STACK_DEPTH_LIMIT) error("Stack overflow. Expression is too complex");
  float f = 0;
  char *s = nullptr;
  int t = T_NBR;
  while (*p == ' ') p++;
  unsigned char c = (unsigned char)*p;

  if (c == (unsigned char)TKN(T_NOT) || c == (unsigned char)TKN(T_SUB)) {
    p = getvalue(p + 1, &f, &s, oo, &t);
    if (t != T_NBR) error("Incompatible types in expression");
    f = (c == (unsigned char)TKN(T_NOT)) ? NotOf(f) : -f;
    *fa = f;
    *ta = T_NBR;
    StackDepth--;
    return p;
  }

  if (IsFunctionToken(c)) {
    const s_tokentbl &row = tokentbl[c - 0x80];
    if (row.type & KW_FUNCTION) {
      char *inplace;
      char *close = ArgumentsEnd(p, &inplace);
      CallFunction(p, (size_t)(close - (p + 1)), inplace != nullptr);
      p = close + 1;
    } else {
      CallFunction(p++, 0, false);
    }
    if (row.type & KW_NUMBER) {
      t = T_NBR;
      f = fret;
    } else {
      t = T_STR;
      s = sret;
    }
  } else if (c == '(') {
    t = 0;
    p = evaluate(p + 1, &f, &s, &t);
    while (*p == ' ') p++;
    if (*p != ')') error("No closing bracket in expression");
    p++;
  } else if (IsNameStart((char)c)) {
    char *end;
    void *v = findvarref(p, V_FIND, &end, &t);
    if (t == T_STR)
      s = (char *)v;
    else
      f = *(float *)v;
    p = end;
  } else if (c == '"') {
    char *text = ++p;
    while (*p && *p != '"') p++;
    s = StringLiteral(text, (size_t)(p - text));
    if (*p == '"') p++;
    t = T_STR;
  } else if (c == '&') {
    int base;
    switch (toupper((unsigned char)p[1])) {
      case 'H': base = 16; break;
      case 'O': base = 8; break;
      case 'B': base = 2; break;
      default: error("Invalid type specification following &");
    }
    char *end;
    f = (float)strtol32(p + 2, &end, base);
    p = end;
  } else if (IsDigit((char)c) || c == '.' || c == '+' || c == (unsigned char)TKN(T_ADD)) {
    if (c == '+' || c == (unsigned char)TKN(T_ADD)) {
      p++;
      while (*p == ' ') p++;
      if (!IsDigit(*p) && *p != '.') error("Invalid syntax");
    }
    p = GetLiteral(p, &f);
  } else {
    error("Invalid syntax");
  }

  p = OperatorAfter(p, oo);
  *fa = f;
  *sa = s;
  *ta = t;
  StackDepth--;
  return p;
}

// Most operands are a variable or a number already met at this place in the
// program: those are read here without the general path's frame.
char *getvalue(char *p, float *fa, char **sa, int *oo, int *ta) {
  char *q = p;
  while (*q == ' ') q++;
  char c = *q;
  if (StackDepth < STACK_DEPTH_LIMIT) {
    if (IsNameStart(c)) {
      if (const OperandMemo *e = RememberedScalar(q)) {
        VarIndex = e->idx;
        if (e->type == T_STR)
          *sa = (char *)e->addr;
        else
          *fa = *(float *)e->addr, *sa = nullptr;
        *ta = e->type;
        q = e->end;
        goto operator_after;
      }
    } else if (IsDigit(c)) {
      if (const OperandMemo *e = RememberedNumber(q)) {
        *fa = e->value;
        *sa = nullptr;
        *ta = T_NBR;
        q = e->end;
        goto operator_after;
      }
    }
  }
  return GetValueSlow(p, fa, sa, oo, ta);

operator_after:
  return OperatorAfter(q, oo);
}

// Applies operator o to a left and a right value, the left one becoming the
// result: the checks and the handler call of every infix operator.
static inline void Apply(int o, float *f1, char **s1, int *t1, float f2, char *s2, int t2) {
  if (*t1 != t2) error("Incompatible types in expression");
  const s_tokentbl &row = tokentbl[o];
  if (!(row.type & KW_OPERATOR) || !(row.type & t2)) error("Invalid operator in expression");
  farg1 = *f1;
  sarg1 = *s1;
  targ = t2;
  farg2 = f2;
  sarg2 = s2;
  row.fptr();
  *f1 = fret;
  *s1 = sret;
  *t1 = targ;
}

char *doexpr(char *p, float *fa, char **sa, int *oo, int *ta) {
  float f2;
  char *s2;
  int o2, t2;
  int o1 = *oo;
  p = getvalue(p, &f2, &s2, &o2, &t2);
  while (o2 != 255 && tokentbl[o2].precedence < tokentbl[o1].precedence) p = doexpr(p, &f2, &s2, &o2, &t2);
  Apply(o1, fa, sa, ta, f2, s2, t2);
  *oo = o2;
  return p;
}

// The type checks of a finished evaluation.
static inline void Expect(int want, int t) {
  if (want == T_NBR && t == T_STR) error("Expected a number");
  if (want == T_STR && t == T_NBR) error("Expected a string");
}

// The same evaluation as getvalue followed by doexpr while an operator
// follows, with the pending left operands kept here instead of on the
// call stack: an operator is applied as soon as the one after its right
// operand binds no tighter, which is exactly when doexpr would apply it.
// known: what RunRemembered said of the text at p.
static char *EvaluateFrom(char *p, int known, float *fa, char **sa, int *ta) {
  struct Pending {
    float f;
    char *s;
    int t, op;
  } stack[8];   // precedence strictly rises up the stack: at most one entry a level
  int n = 0;
  float f;
  char *s = nullptr;
  int o, t = T_NBR;
  char *start = p;
  p = getvalue(p, &f, &s, &o, &t);
  while (o != 255) {
    stack[n++] = {f, s, t, o};
    p = getvalue(p, &f, &s, &o, &t);
    while (n > 0 && (o == 255 || tokentbl[stack[n - 1].op].precedence <= tokentbl[o].precedence)) {
      Pending &l = stack[--n];
      Apply(l.op, &l.f, &l.s, &l.t, f, s, t);
      f = l.f, s = l.s, t = l.t;
    }
  }
  if (known == 0 && InProgramText(start)) Remember(start, p, t);
  Expect(*ta, t);
  *ta = t;
  *fa = f;
  *sa = s;
  return p;
}

char *evaluate(char *p, float *fa, char **sa, int *ta) {
  char *end;
  int t;
  int known = RunRemembered(p, fa, sa, &t, &end);
  if (known <= 0) return EvaluateFrom(p, known, fa, sa, ta);
  Expect(*ta, t);
  *ta = t;
  return end;
}

float getnumber(char *p) {
  float f;
  char *s, *end;
  int t;
  int known = RunRemembered(p, &f, &s, &t, &end);
  if (known > 0) {
    Expect(T_NBR, t);
    return f;
  }
  t = T_NBR;
  EvaluateFrom(p, known, &f, &s, &t);
  return f;
}

int getinteger(char *p) { return OVround(getnumber(p)); }

char *getstring(char *p) {
  float f;
  char *s, *end;
  int t;
  int known = RunRemembered(p, &f, &s, &t, &end);
  if (known > 0) {
    Expect(T_STR, t);
    return s;
  }
  t = T_STR;
  EvaluateFrom(p, known, &f, &s, &t);
  return s;
}

char *getCstring(char *p) {
  char *s = getstring(p);
  char *tmp = GetTempStringSpace();
  Vstrcpy(tmp, s);
  return VtoC(tmp);
}
