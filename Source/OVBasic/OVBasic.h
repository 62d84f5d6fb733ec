// The interpreter core: prompt and statement loops, keyword tables and
// tokenised text, the expression evaluator, variables and the heap, and the
// argument helpers. Every failure leaves through error(), which never returns
// and resumes the prompt loop at its recovery point.
#pragma once
#include <cstddef>
#include <cstdint>
#include "Keywords.h"

// ---- keyword tables --------------------------------------------------------
#define KW_NUMBER   0x01
#define KW_STRING   0x02
#define KW_COMMAND  0x10
#define KW_OPERATOR 0x20
#define KW_FUNCTION 0x40
#define KW_BAREFUNC 0x80

struct s_tokentbl {
  const char *name;
  unsigned char type;
  unsigned char precedence;
  void (*fptr)(void);
};

// Row indices of both tables (token byte = 0x80 + index).
#define OV_ROW_ID(id, name, type, prec, fn, first) id,
enum TokenIndex : int { OV_TOKEN_TABLE(OV_ROW_ID) };
enum CommandIndex : int { OV_COMMAND_TABLE(OV_ROW_ID) };
#undef OV_ROW_ID
#define TKN(id) ((char)(0x80 + (id)))   // the byte that stands for a row in tokenised text

// Every handler of both tables.
#define OV_ROW_DECL(id, name, type, prec, fn, first) void fn(void);
OV_TOKEN_TABLE(OV_ROW_DECL)
OV_COMMAND_TABLE(OV_ROW_DECL)
#undef OV_ROW_DECL

extern const s_tokentbl tokentbl[];
extern const s_tokentbl commandtbl[];
extern int CommandTableSize, TokenTableSize;
// Whether byte c stands for a row of the command table.
inline bool IsCommandToken(unsigned char c) {
  unsigned idx = c - 0x80u;
  return c >= 0x80 && (int)idx < CommandTableSize - 1 && (commandtbl[idx].type & KW_COMMAND);
}

// ---- the spine ---------------------------------------------------------------
#define STRINGSIZE 256
#define PROG_SIZE 30720
#define MAXVARS 250
#define MAXDIM 8
#define MAXVARLEN 32
#define MAXTEMPSTRINGS 48
#define HEAP_SIZE 42000
#define STACK_DEPTH_LIMIT 60   // the 5844-byte stack budget, counted in nested evaluations

extern char inpbuf[STRINGSIZE];
// A line's tokenised form and the three zeros that end it. A numbered line
// keeps the space after its number, so one byte more than a typed line: a
// 255-character "10 REM ..." line fits.
#define TKNBUF_SIZE (STRINGSIZE + 1)
extern char tknbuf[TKNBUF_SIZE];
extern char lastcmd[STRINGSIZE];
extern char PromptString[49];
extern char *pp, *cmdline, *nextstmt, *ContinuePoint, *InterruptReturn;
extern int cmdtoken, targ, CurrentLineNbr, TraceOn, Autorun, OptionErrorAbort;
extern int StackDepth;           // nesting of getvalue/findvar against STACK_DEPTH_LIMIT

// The recovery point: every abandonment of the current activity throws this
// to the prompt loop (the board's long jump to `mark` with value 1).
struct MarkJump {};
[[noreturn]] void longjmp_mark(void);

void OVBasicStart(void);
void InitBasic(void);
void SetTokenTableSize(void);
void ExecuteProgram(void);
// Tokenises the line in inpbuf, then stores it as a program line (clearing
// the variables and stacks, as entering a line does) or runs it at once.
void EnterLine(void);
void execute_one_command(char *p);
[[noreturn]] void error(const char *msg);
void clearstack(void);

// ---- tokenised program ----------------------------------------------------------
extern char *const pmemory;      // PROG_SIZE bytes at a fixed data-RAM address
extern int psize;

void tokenise(void);
void AddProgramLine(void);
char *findline(int nbr, int mustfind);
// The number of the line whose header (byte 1, then high and low byte) is at p.
inline int LineNumber(const char *p) { return ((unsigned char)p[1] << 8) | (unsigned char)p[2]; }
int GetLineLength(char *p);
void clearprog(void);
int tokenvalue(const char *name);
// Program memory or the typed line was rewritten (a line stored or deleted,
// NEW, RENUMBER, DELETE, a POKE into it): nothing remembered about the old
// text may be used again (Memo.h).
void ProgramChanged(void);
int commandvalue(const char *name);
// strcasecmp and strncasecmp are the firmware's own, through `casefold`
// (they replace the C library's, whose declarations they share).
#include <strings.h>
extern const unsigned char casefold[256];
// A replacement says what the library's declaration says: glibc declares
// them non-throwing, musl (the web build's C library) does not.
#ifdef __GLIBC__
#define OV_LIBC_NOTHROW noexcept
#else
#define OV_LIBC_NOTHROW
#endif

// Character classes of the scanners, one table lookup instead of the C
// library's locale-aware calls (the text is 7-bit ASCII plus token bytes).
#define CC_ALPHA  0x01
#define CC_DIGIT  0x02
#define CC_NAME   0x04   // letters, digits, "_" and "." continue a name
#define CC_START  0x08   // letters and "_" begin one
extern const unsigned char ovctype[256];
inline bool IsAlpha(char c) { return ovctype[(unsigned char)c] & CC_ALPHA; }
inline bool IsDigit(char c) { return ovctype[(unsigned char)c] & CC_DIGIT; }
inline bool IsNameChar(char c) { return ovctype[(unsigned char)c] & CC_NAME; }
inline bool IsNameStart(char c) { return ovctype[(unsigned char)c] & CC_START; }
// The end of the number the tokeniser copies from p: digits, dots, E or e,
// and a sign directly after the E.
inline const char *NumberRunEnd(const char *p) {
  while (IsDigit(*p) || *p == '.' || *p == 'E' || *p == 'e') {
    bool exp = *p == 'E' || *p == 'e';
    p++;
    if (exp && (*p == '+' || *p == '-')) p++;
  }
  return p;
}

// tokentbl's type flags by token byte (0 for a byte that is no token), so the
// scanners test "a function token" or "an operator" with one lookup.
extern const unsigned char tokentype[256];
inline bool IsFunctionTkn(char c) { return tokentype[(unsigned char)c] & KW_FUNCTION; }

// ---- expressions -------------------------------------------------------------------
extern float farg1, farg2, fret;
extern char *sarg1, *sarg2, *sret, *ep;
extern char *strtmp[MAXTEMPSTRINGS];

float getnumber(char *p);
int getinteger(char *p);
char *getstring(char *p);
char *getCstring(char *p);
char *evaluate(char *p, float *fa, char **sa, int *ta);
char *doexpr(char *p, float *fa, char **sa, int *oo, int *ta);
char *getvalue(char *p, float *fa, char **sa, int *oo, int *ta);
char *GetTempStringSpace(void);
void ClearTempStringSpace(void);
char *CtoV(char *p);
char *VtoC(char *p);
void Vstrcpy(char *dest, const char *src);
int OVround(float x);
// A float truncated toward zero, saturating at the ends of int (NaN gives 0),
// where the board's conversion would be undefined.
inline int TruncToInt(float f) {
  if (f != f) return 0;
  if (f >= 2147483648.0f) return 2147483647;
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return (int)f;
}
// A number as the C library's "% g", "%g" or "%G" gives it (fmt is one of
// those three), without the library for the whole numbers below a million.
void NumberText(char *out, size_t size, const char *fmt, float f);

// ---- variables and memory -----------------------------------------------------------
union u_val {
  float f;
  float *fa;
  char *s;
};

struct s_vartbl {
  char name[MAXVARLEN + 1];
  char type;
  short dims[MAXDIM];
  union u_val val;
};

#define V_FIND     0x01
#define V_NOFIND_ERR 0x10
#define V_NOFIND_NULL 0x20
#define V_DIM_VAR  0x40

extern s_vartbl vartbl[MAXVARS];
extern int varcnt, VarIndex, OptionBase, DimUsed, HeapUsed;

void *findvar(char *p, int action);
// findvar that also hands back where the reference ends and its type (1 or
// 2), so the evaluator scans a name once.
void *findvarref(char *p, int action, char **end, int *type);
// findvarref without what was remembered: the table searched by name.
void *SearchVariables(char *p, int action, char **end, int *type);
// Erases n entries from first on and gives back their storage (callers
// adjust HeapUsed).
void EraseVariables(int first, int n);
// The bytes the elements of array v take.
long ArrayBytes(const s_vartbl &v);
int vartype(char *p);
char *skipvar(char *p);
char *getmemory(int size);
void freememory(void *p);   // give back a getmemory block (callers adjust HeapUsed as the board does)

void clearvars(void);

// ---- argument helpers -----------------------------------------------------------------
void makeargs(char **p, int maxargs, char *argbuf, char **argv, int *argc, const char *delim);
char *getclosebracket(char *p);
void checkend(char *p);
char *checkstring(char *p, const char *tkn);
void makeupper(char *s);

// Declares the locals a handler needs to split its arguments (buffer sized for
// the worst case of a 255-character line: one terminator per source byte).
#define getargs(x, y, s) char argbuf[STRINGSIZE * 2]; char *argv[y]; int argc; makeargs(x, y, argbuf, argv, &argc, s)
// Where the argument text of the function about to run stands in the
// program, when evaluating it there is the same as evaluating its copy at
// ep; null otherwise. Read (and cleared) by a handler before it evaluates.
extern char *ArgsInPlace;
// The text to evaluate a one-argument function's argument from.
inline char *FunctionArg(void) {
  char *text = ArgsInPlace;
  ArgsInPlace = nullptr;
  return text ? text : ep;
}
// getargs(&ep, y, s) for a function's arguments, the items standing in the
// program text where they can be evaluated there.
void FunctionArgs(int maxargs, char *argbuf, char **argv, int *argc, const char *delim);
#define getfunargs(y, s) char argbuf[STRINGSIZE * 2]; char *argv[y]; int argc; FunctionArgs(y, argbuf, argv, &argc, s)

// ---- statement-level state (control flow and data statements) ------------------------
struct s_forstack {
  char *forptr, *nextptr, *nextid;
  float *var;
  float tovalue, stepvalue;
};
struct s_dostack {
  char *evalptr, *loopptr, *loopid, *doptr;
};
#define MAXFORLOOPS 20
#define MAXDOLOOPS 20
#define MAXGOSUB 250
extern s_forstack forstack[MAXFORLOOPS];
extern s_dostack dostack[MAXDOLOOPS];
extern char *gosubstack[MAXGOSUB];
extern int forindex, doindex, gosubindex, NextData, inside_then_else;
extern int ForLine[MAXFORLOOPS];   // the line of each loop's forptr
// The storage [from, to) is being given back. A loop on a scalar there
// steps whatever number holds its place when its NEXT comes, and ends if
// none does; a loop on an array's element ends now, its storage gone.
void ForgetLoopsIn(const void *from, const void *to, bool scalar);

// Whether loop f goes round again with its variable at x.
inline bool ForContinues(const s_forstack &f, float x) {
  return (f.stepvalue >= 0 && x <= f.tovalue) || (f.stepvalue < 0 && x >= f.tovalue);
}
// NEXT's step of loop i: true, and back at the loop's start, while it goes
// round again.
inline bool StepFor(int i) {
  s_forstack &f = forstack[i];
  float x = *f.var + f.stepvalue;
  *f.var = x;
  if (!ForContinues(f, x)) return false;
  nextstmt = f.forptr;
  CurrentLineNbr = ForLine[i];
  return true;
}
