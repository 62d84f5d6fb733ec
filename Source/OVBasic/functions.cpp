// The arithmetic and string functions. Each reads its argument text at `ep`
// and leaves a number in `fret` or a temporary string in `sret`.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Ondravel.h"
#include "MathFunctions.h"
#include "Random.h"
#include "StringCopy.h"

// A temporary string holding n copies of c.
static char *RepeatChar(int n, char c) {
  char *s = GetTempStringSpace();
  FillBytes(s + 1, c, (size_t)n);
  s[0] = (char)n;
  return s;
}

// A C string of at most 255 characters as a temporary string.
static char *TempFromC(const char *c) {
  char *s = GetTempStringSpace();
  size_t n = strlen(c);
  s[0] = (char)n;
  CopyBytes(s + 1, c, n);
  return s;
}

static int ByteArg(char *p) {
  int n = getinteger(p);
  if (n < 0 || n > 255) error("Number out of bounds");
  return n;
}

static float AbsOf(float f) { return std::fabs(f); }
static float AtnOf(float f) { return atanf(f); }
static float CosOf(float f) { return cosf(f); }
static float ExpOf(float f) { return expf(f); }
static float LogOf(float f) { return logf(f); }
static float SinOf(float f) { return sinf(f); }
static float TanOf(float f) { return tanf(f); }
static float IntOf(float f) { return floorf(f); }
static float FixOf(float f) { return (float)TruncToInt(f); }
static float CintOf(float f) { return (float)OVround(f); }
static float SgnOf(float f) { return f > 0 ? 1.0f : f < 0 ? -1.0f : 0.0f; }
static float SqrOf(float f) {
  if (f < 0) error("Negative argument to SQR()");
  return sqrtf(f);
}

void fun_abs(void) { fret = AbsOf(getnumber(FunctionArg())); }
void fun_atn(void) { fret = AtnOf(getnumber(FunctionArg())); }
void fun_cos(void) { fret = CosOf(getnumber(FunctionArg())); }
void fun_exp(void) { fret = ExpOf(getnumber(FunctionArg())); }
void fun_log(void) { fret = LogOf(getnumber(FunctionArg())); }
void fun_sin(void) { fret = SinOf(getnumber(FunctionArg())); }
void fun_tan(void) { fret = TanOf(getnumber(FunctionArg())); }
void fun_int(void) { fret = IntOf(getnumber(FunctionArg())); }
void fun_fix(void) { fret = FixOf(getnumber(FunctionArg())); }
void fun_cint(void) { fret = CintOf(getnumber(FunctionArg())); }
void fun_sgn(void) { fret = SgnOf(getnumber(FunctionArg())); }
void fun_sqr(void) { fret = SqrOf(getnumber(FunctionArg())); }

MathFunction MathFunctionOf(int row) {
  static const struct {
    void (*handler)(void);
    MathFunction f;
  } Table[] = {{fun_abs, AbsOf}, {fun_atn, AtnOf}, {fun_cos, CosOf}, {fun_exp, ExpOf},
               {fun_log, LogOf}, {fun_sin, SinOf}, {fun_tan, TanOf}, {fun_int, IntOf},
               {fun_fix, FixOf}, {fun_cint, CintOf}, {fun_sgn, SgnOf}, {fun_sqr, SqrOf}};
  for (const auto &t : Table)
    if (tokentbl[row].fptr == t.handler) return t.f;
  return nullptr;
}

// An empty string has no first character: it gives 0.
void fun_asc(void) {
  char *s = getstring(FunctionArg());
  fret = s[0] ? (unsigned char)s[1] : 0;
}

void fun_len(void) { fret = (unsigned char)getstring(FunctionArg())[0]; }

void fun_val(void) { fret = (float)strtod(getCstring(FunctionArg()), nullptr); }

void fun_chr(void) { sret = RepeatChar(1, (char)ByteArg(FunctionArg())); }
void fun_space(void) { sret = RepeatChar(ByteArg(FunctionArg()), ' '); }

void fun_hex(void) {
  char b[16];
  snprintf(b, sizeof b, "%X", (unsigned)getinteger(FunctionArg()));
  sret = TempFromC(b);
}

void fun_oct(void) {
  char b[16];
  snprintf(b, sizeof b, "%o", (unsigned)getinteger(FunctionArg()));
  sret = TempFromC(b);
}

void fun_str(void) {
  char b[32];
  NumberText(b, sizeof b, "%G", getnumber(FunctionArg()));
  sret = TempFromC(b);
}

static void ChangeCase(int (*conv)(int)) {
  char *s = getstring(FunctionArg());
  sret = GetTempStringSpace();
  int n = (unsigned char)s[0];
  sret[0] = s[0];
  for (int i = 1; i <= n; i++) sret[i] = (char)conv((unsigned char)s[i]);
}

void fun_ucase(void) { ChangeCase(toupper); }
void fun_lcase(void) { ChangeCase(tolower); }

// INSTR([start,] string, find)
void fun_instr(void) {
  getfunargs(5, ",");
  int start = 1;
  char *s1, *s2;
  if (argc == 3) {
    s1 = getstring(argv[0]);
    s2 = getstring(argv[2]);
  } else if (argc == 5) {
    start = getinteger(argv[0]);
    s1 = getstring(argv[2]);
    s2 = getstring(argv[4]);
    if (start - 1 < 0 || start - 1 > 255) error("Number out of bounds");
  } else {
    error("Incorrect number of arguments");
  }
  int len1 = (unsigned char)s1[0], len2 = (unsigned char)s2[0];
  int last = len1 - len2 + 1;
  fret = 0;
  if (len2 == 0 || start > last) return;
  // Only where the first character matches is the rest compared.
  for (const char *at = s1 + start, *stop = s1 + last; at <= stop; at++) {
    at = static_cast<const char *>(memchr(at, s2[1], (size_t)(stop - at + 1)));
    if (!at) return;
    if (memcmp(at + 1, s2 + 2, len2 - 1) == 0) {
      fret = (float)(at - s1);
      return;
    }
  }
}

// LEFT$(s, n) and RIGHT$(s, n)
static void TakeEnd(bool right) {
  getfunargs(3, ",");
  if (argc != 3) error("Incorrect number of arguments");
  char *s = getstring(argv[0]);
  int n = ByteArg(argv[2]);
  int len = (unsigned char)s[0];
  if (n > len) n = len;
  sret = GetTempStringSpace();
  CopyBytes(sret + 1, s + 1 + (right ? len - n : 0), n);
  sret[0] = (char)n;
}

void fun_left(void) { TakeEnd(false); }
void fun_right(void) { TakeEnd(true); }

// MID$(s, start [, n])
void fun_mid(void) {
  getfunargs(5, ",");
  if (argc != 3 && argc != 5) error("Incorrect number of arguments");
  char *s = getstring(argv[0]);
  int start = getinteger(argv[2]);
  int n = argc == 5 ? getinteger(argv[4]) : 255;
  if (n < 0 || n > 255 || start < 1 || start > 255) error("Number out of bounds");
  int len = (unsigned char)s[0];
  sret = GetTempStringSpace();
  if (n == 0 || start > len) return;
  if (n > len - start + 1) n = len - start + 1;
  CopyBytes(sret + 1, s + start, n);
  sret[0] = (char)n;
}

// STRING$(n, code) or STRING$(n, string)
void fun_string(void) {
  getfunargs(3, ",");
  if (argc != 3) error("Invalid syntax");
  int n = getinteger(argv[0]);
  int c;
  if (isdigit((unsigned char)*argv[2])) {
    c = getinteger(argv[2]);
  } else {
    char *s = getstring(argv[2]);
    if (s[0] == 0) error("Zero length string as an argument");
    c = (unsigned char)s[1];
  }
  if (n < 0 || n > 255 || c < 0 || c > 255) error("Number out of bounds");
  sret = RepeatChar(n, (char)c);
}

// FORMAT$(x [, fmt]): fmt holds one C conversion of g, G, f, e or E with
// only digits, space, +, - and . between the % and the letter.
void fun_format(void) {
  getargs(&ep, 3, ",");
  if ((argc & 1) == 0) error("Invalid syntax");
  float x = getnumber(argv[0]);
  const char *fmt = argc == 3 ? getCstring(argv[2]) : "%g";
  enum { BEFORE, IN, AFTER } state = BEFORE;
  const char *spec = nullptr, *conv = nullptr;
  for (const char *p = fmt; *p; p++) {
    if (*p == '%') {
      if (state != BEFORE) error("Only one format specifier (%) allowed");
      state = IN;
      spec = p;
    } else if (state == IN) {
      if (strchr("gGfeE", *p)) {
        state = AFTER;
        conv = p;
      } else if (!isdigit((unsigned char)*p) && !strchr(" +-.", *p)) {
        error("Illegal character in format specification");
      }
    }
  }
  if (state != AFTER) error("Format specification not found");

  // A width or a precision the library would spend seconds on. A width over
  // 255, or an f or e precision over 255, cannot fit a string; a g precision
  // beyond the digits a float has gives what 255 gives.
  char adjusted[STRINGSIZE + 8];
  const char *q = spec + 1;
  while (*q == ' ' || *q == '+' || *q == '-' || *q == '0') q++;
  long width = 0, prec = 0;
  const char *precAt = nullptr;
  for (; isdigit((unsigned char)*q); q++) width = width < 1000 ? width * 10 + (*q - '0') : width;
  if (*q == '.') {
    precAt = ++q;
    for (; isdigit((unsigned char)*q); q++) prec = prec < 1000 ? prec * 10 + (*q - '0') : prec;
  }
  if (q == conv) {  // a conversion the library will carry out
    if (width > 255) error("String is too long");
    if (prec > 255) {
      if (*conv != 'g' && *conv != 'G') error("String is too long");
      snprintf(adjusted, sizeof adjusted, "%.*s255%s", (int)(precAt - fmt), fmt, conv);
      fmt = adjusted;
    }
  }

  char out[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = snprintf(out, sizeof out, fmt, (double)x);
#pragma GCC diagnostic pop
  if (n < 0 || n > 255) error("String is too long");
  sret = TempFromC(out);
}

// RND and RND(x): the argument is ignored.
void fun_rnd(void) { fret = (float)OVrand() * (1.0f / 2147483648.0f); }

// The version as a number: "2.5Y" gives 2 + 5/100 + ('Y' - 64)/10000.
void fun_version(void) {
  const char *v = VERSION;
  float f = (float)(v[0] - '0') + (float)strtol(v + 2, nullptr, 10) / 100;
  char last = v[strlen(v) - 1];
  if (isalpha((unsigned char)last)) f = (float)((double)f + (toupper((unsigned char)last) - 64) / 10000.0);
  fret = f;
}
