// Control flow: GOTO, GOSUB, RETURN, ON, IF (single line and block), FOR,
// NEXT, DO, WHILE, LOOP, WEND, EXIT and END. Jump targets are found in the
// program text when the statement runs; the loop stacks hold pointers into it.
//
// Where control lands in the middle of a line (RETURN, NEXT, LOOP, a skipped
// block) the statement loop passes no line header, so the number of the line
// landed in is carried beside each return point and restored with it: errors
// and interrupts then see the line that is really running.
#include <cstring>
#include "Ondravel.h"
#include "MemoArgs.h"
#include "MemoFlow.h"
#include "MemoFor.h"

s_forstack forstack[MAXFORLOOPS];
s_dostack dostack[MAXDOLOOPS];
char *gosubstack[MAXGOSUB];
int forindex, doindex, gosubindex, NextData, inside_then_else;

// Line numbers that go with the stacks' text pointers.
int ForLine[MAXFORLOOPS];           // line of forptr
static int NextLine[MAXFORLOOPS];   // line of the matching NEXT
ForFacts ForFact[MAXFORLOOPS];
static int DoLine[MAXDOLOOPS];      // line of doptr
static int LoopLine[MAXDOLOOPS];    // line of the matching LOOP or WEND
static int GosubLine[MAXGOSUB];

static char *ScanBlock(char *from, bool stopatelse, int *line);
static char *ScanNext(char *from, const char *var, int len, char **start, int *line);
static char *ScanLoop(char *from, char open, char close, char **start, int *line);

// The searches, each made once while the program text is unchanged (MemoFlow.h).
static char *ScanBlockCached(char *from, bool stopatelse, int *line) {
  return RememberedScan(from, stopatelse ? 'E' : 'I', "", 0, nullptr, line,
                        [&](char **, int *l) { return ScanBlock(from, stopatelse, l); });
}

static char *ScanNextCached(char *from, const char *var, int len, char **start, int *line) {
  return RememberedScan(from, 'N', var, len, start, line,
                        [&](char **st, int *l) { return ScanNext(from, var, len, st, l); });
}

static char *ScanLoopCached(char *from, char open, char close, char **start, int *line) {
  const char key[] = {open, close};
  return RememberedScan(from, 'L', key, 2, start, line,
                        [&](char **st, int *l) { return ScanLoop(from, open, close, st, l); });
}

int LineOfPosition(char *p) {
  if (p < pmemory || p >= pmemory + psize + 4) return 0;
  int line = 0, l = 0;
  char *q = pmemory, *start, *s;
  while ((s = NextStatement(q, &l, &start)) != nullptr && start <= p) {
    line = l;
    q = StatementEnd(s);
  }
  return line;
}

// ---- GOTO, GOSUB, RETURN, ON -----------------------------------------------------

// A line number argument: what getinteger would give.
static int LineArg(char *text) {
  int n = PlainLineNumber(text);
  return n >= 0 ? n : getinteger(text);
}

static void PushGosub(void) {
  if (gosubindex > MAXGOSUB - 1) error("Too many nested GOSUB");
  GosubLine[gosubindex] = CurrentLineNbr;
  gosubstack[gosubindex++] = nextstmt;
}

void cmd_goto(void) { nextstmt = JumpTarget(cmdline); }

void cmd_gosub(void) {
  PushGosub();
  nextstmt = JumpTarget(cmdline);
}

void cmd_return(void) {
  checkend(cmdline);
  if (gosubindex == 0) error("No GOSUB to return to");
  nextstmt = gosubstack[--gosubindex];
  CurrentLineNbr = GosubLine[gosubindex];
}

void cmd_on(void) {
  const char delim[] = {TKN(T_GOTO), TKN(T_GOSUB), ',', 0};
  ArgList own;
  const ArgList &a = SplitArgs(cmdline, 99, delim, own);
  int argc = a.argc;
  if (argc < 3 || !(argc & 1) || (*a.argv[1] != TKN(T_GOTO) && *a.argv[1] != TKN(T_GOSUB)))
    error("Invalid syntax");
  int n = getinteger(a.raw[0]);
  if (n < 0 || n > 255) error("Number out of range");
  if (n == 0 || n > (argc - 1) / 2) return;
  int line = LineArg(a.raw[n * 2]);
  if (*a.argv[1] == TKN(T_GOSUB)) PushGosub();
  nextstmt = RememberedLine(line);
}

// ---- IF, ELSEIF, ELSE, ENDIF ---------------------------------------------------------

// An IF statement (argument text p) opens a block when nothing but a comment
// follows its THEN, or when it has no THEN at all.
static bool OpensBlock(char *p) {
  while (*p && *p != TKN(T_THEN)) p++;
  if (*p == 0) return true;
  p++;
  while (*p == ' ') p++;
  return *p == 0 || *p == '\'';
}

// Scans the statements after `from` for the end of the block whose nesting
// count starts at 1. With `stopatelse`, an ELSE or ELSEIF of this block also
// ends the scan. Returns the command byte found (its line in *line).
static char *ScanBlock(char *from, bool stopatelse, int *line) {
  int level = 1;
  char *s, *p = from;
  while ((s = NextStatement(p, line)) != nullptr) {
    char c = *s;
    if (c == TKN(C_IF)) {
      if (OpensBlock(StatementArgs(s))) level++;
    } else if (c == TKN(C_ENDIF)) {
      if (--level == 0) return s;
    } else if (stopatelse && level == 1 && (c == TKN(C_ELSE) || c == TKN(C_ELSEIF))) {
      return s;
    }
    p = StatementEnd(s);
  }
  error("Multiline IF without matching ENDIF");
}

// The position just after the first byte `tkn` in the statement's text.
static char *AfterToken(char *p, char tkn) {
  while (*p && *p != tkn) p++;
  return *p ? p + 1 : p;
}

static char *NextProgramLine(char *p) {
  for (;;) {
    while (*p) p++;
    if (p[1] == 0 || p[1] == 1) return p + 1;
    p++;
  }
}

// A single-line IF met in program text: its condition, and where each
// outcome goes on (for THEN n, found the first time that outcome comes up),
// while the program text is unchanged.
struct IfMemo {
  MemoTag tag;   // ON_PROGRAM
  char *cond, *linearg;   // linearg null: THEN is followed by statements
  char *yes, *no;
};
static IfMemo IfMemos[1024];

void cmd_if(void) {
  IfMemo &m = IfMemos[TextSlot(cmdline, 1024)];
  if (Knows(m.tag, cmdline, ON_PROGRAM)) {
    if (getnumber(m.cond) != 0) {
      if (!m.yes) m.yes = RememberedLine(LineArg(m.linearg));
      nextstmt = m.yes;
    } else {
      if (!m.no) m.no = NextProgramLine(cmdline);
      nextstmt = m.no;
    }
    return;
  }
  bool elseif = false;
  for (;;) {
    char delim[] = {TKN(T_THEN), TKN(T_ELSE), 0};
    ArgList own;
    const ArgList *a = &SplitArgs(cmdline, 20, delim, own);
    char thentkn = TKN(T_THEN);
    if (a->argc < 2 || *a->argv[1] != thentkn) {
      delim[0] = thentkn = TKN(T_GOTO);
      a = &SplitArgs(cmdline, 20, delim, own);
      if (a->argc < 2 || *a->argv[1] != thentkn) error("IF without THEN");
    }
    char *const *argv = a->argv;
    int argc = a->argc;
    if (elseif && argc > 2) error("Unexpected text");
    if (argc > 2 && *argv[2] == TKN(C_IF)) argc = 3;
    else if (argc > 4 && *argv[4] == TKN(C_IF)) argc = 5;
    if (argc == 4 || (argc == 5 && *argv[3] != TKN(T_ELSE)) || argc > 5) error("Invalid syntax");
    // Nothing between THEN and ELSE (the ELSE after THEN is tokenised as the
    // ELSE statement): an empty THEN branch, the four-item form.
    if (argc > 2 && (*argv[2] == TKN(T_ELSE) || (thentkn == TKN(T_THEN) && *argv[2] == TKN(C_ELSE))))
      error("Invalid syntax");

    if (argc == 3 && !elseif && IsDigit(*argv[2]) && InProgramText(a->raw[0]) &&
        InProgramText(a->raw[2]) && PlainLineNumber(a->raw[2]) >= 0) {
      char *text = cmdline, *cond = a->raw[0], *linearg = a->raw[2];
      bool yes = getnumber(cond) != 0;
      nextstmt = yes ? RememberedLine(LineArg(linearg)) : NextProgramLine(text);
      m = {TagNow(text), cond, linearg, yes ? nextstmt : nullptr, yes ? nullptr : nextstmt};
      return;
    }
    if (argc == 3 && !elseif && !IsDigit(*argv[2]) && InProgramText(a->raw[0]) && InProgramText(cmdline)) {
      char *text = cmdline, *cond = a->raw[0];
      IfMemo k{TagNow(text), cond, nullptr, AfterToken(text, thentkn), NextProgramLine(text)};
      nextstmt = getnumber(cond) != 0 ? k.yes : k.no;
      m = k;
      return;
    }
    if (argc > 2) {
      if (getnumber(a->raw[0]) != 0) {
        if (IsDigit(*argv[2])) nextstmt = RememberedLine(LineArg(a->raw[2]));
        else if (argc == 5) execute_one_command(argv[2]);
        else nextstmt = AfterToken(cmdline, thentkn);
      } else if (argc == 5) {
        if (IsDigit(*argv[4])) nextstmt = RememberedLine(LineArg(a->raw[4]));
        else nextstmt = AfterToken(AfterToken(cmdline, thentkn), TKN(T_ELSE));
      } else {
        nextstmt = NextProgramLine(cmdline);
      }
      return;
    }

    // A block IF (or an ELSEIF reached by the scan below).
    if (getnumber(a->raw[0]) != 0) return;
    int line;
    char *s = ScanBlockCached(nextstmt, true, &line);
    CurrentLineNbr = line;
    nextstmt = StatementEnd(s);
    if (*s != TKN(C_ELSEIF)) return;
    cmdline = StatementArgs(s);
    elseif = true;
  }
}

// ELSE or ELSEIF met in the flow: the block's true branch has run.
void cmd_else(void) {
  if (cmdtoken == C_ELSE) checkend(cmdline);
  int line;
  char *s = ScanBlockCached(nextstmt, false, &line);
  CurrentLineNbr = line;
  nextstmt = StatementEnd(s);
}

// ---- FOR, NEXT -------------------------------------------------------------------------

static void RemoveFor(int i) {
  for (; i < forindex - 1; i++) {
    forstack[i] = forstack[i + 1];
    ForLine[i] = ForLine[i + 1];
    NextLine[i] = NextLine[i + 1];
    ForFact[i] = ForFact[i + 1];
  }
  forindex--;
}

// Finds the NEXT that closes a FOR on `var` (len characters) whose body starts
// after `from`. Returns its command byte; its start and line come back too.
static char *ScanNext(char *from, const char *var, int len, char **start, int *line) {
  int level = 1;
  char *s, *p = from;
  while ((s = NextStatement(p, line, start)) != nullptr) {
    if (*s == TKN(C_FOR)) {
      level++;
    } else if (*s == TKN(C_NEXT)) {
      bool match = false;
      for (char *q = StatementArgs(s); *q && !match; q++)
        if (strncasecmp(q, var, len) == 0 && !IsNameChar(q[len])) match = true;
      if (match || --level == 0) return s;
    }
    p = StatementEnd(s);
  }
  error("FOR without matching NEXT");
}

// The NEXT's text is the name `var` (len characters) and nothing else.
static inline bool NamesJust(const char *p, const char *var, int len) {
  for (int i = 0; i < len; i++)
    if (casefold[(unsigned char)p[i]] != casefold[(unsigned char)var[i]]) return false;
  p += len;
  if (IsNameChar(*p) || *p == '$' || *p == '(') return false;
  while (*p == ' ') p++;
  return *p == 0 || *p == '\'';
}

// What a FOR in program text found the first time, for as long as neither
// the program nor the variables change: its variable, where its three values
// stand, and its NEXT.
struct ForMemo {
  MemoTag tag;   // ON_BOTH
  float *var;
  int entry;   // of the variable
  char *from, *to, *step;   // step null: 1
  char *next, *nstart;      // the NEXT statement, and where its line starts
  int line;                 // of the NEXT
  int nextentry, len;       // ForFacts' entry and len
};
static ForMemo ForMemos[256];

void cmd_for(void) {
  ForMemo &m = ForMemos[TextSlot(cmdline, 256)];
  ForMemo k;
  ArgList own;
  char name[STRINGSIZE];
  if (Knows(m.tag, cmdline, ON_BOTH)) {
    k = m;
    VarIndex = k.entry;
  } else {
    const char delim[] = {TKN(T_EQUAL), TKN(T_TO), TKN(T_STEP), 0};
    const ArgList &a = SplitArgs(cmdline, 7, delim, own);
    int argc = a.argc;
    if ((argc != 5 && argc != 7) || *a.argv[1] != TKN(T_EQUAL) || *a.argv[3] != TKN(T_TO))
      error("FOR with misplaced = or TO");
    if (argc == 7 && *a.argv[5] != TKN(T_STEP)) error("Invalid syntax");

    // The copy has no spaces left to trim; the name is looked up where it stands.
    strcpy(name, a.argv[0]);   // an item is shorter than the line it came from
    float *var = (float *)findvar(a.raw[0], V_FIND);
    int entry = VarIndex;
    if (vartype(a.raw[0]) != 1) error("Numeric variable required");
    // taken before the values run, which may change the variables
    k = {TagNow(cmdline), var, entry, a.raw[2], a.raw[4], argc == 7 ? a.raw[6] : nullptr, nullptr, nullptr, 0, -1,
         (int)strlen(name)};
  }
  for (int i = 0; i < forindex; i++)
    if (forstack[i].var == k.var) {
      RemoveFor(i);
      break;
    }
  if (forindex == MAXFORLOOPS) error("Too many nested FOR loops");

  s_forstack &f = forstack[forindex];
  f.var = k.var;
  float start = *k.var = getnumber(k.from);
  f.tovalue = getnumber(k.to);
  f.stepvalue = k.step ? getnumber(k.step) : 1;
  f.forptr = nextstmt;
  if (!k.next) {
    k.next = ScanNextCached(nextstmt, name, k.len, &k.nstart, &k.line);
    const s_vartbl &v = vartbl[k.entry];
    bool plain = v.dims[0] == 0 && &v.val.f == k.var;
    k.nextentry = plain && NamesJust(StatementArgs(k.next), name, k.len) ? k.entry : -1;
    // items copied out of the text would be gone by the next run; an array
    // element is found again each time, since its subscript may change
    if (InProgramText(cmdline) && InProgramText(k.from) && InProgramText(k.to) &&
        (!k.step || InProgramText(k.step)) && v.dims[0] == 0)
      m = k;
  }
  char *s = k.next;
  int line = k.line;
  f.nextptr = k.nstart;
  f.nextid = StatementArgs(s);
  ForLine[forindex] = CurrentLineNbr;
  NextLine[forindex] = line;
  // the NEXT was just found to name this loop's variable (a zero stamp: it was not)
  ForFact[forindex] = {k.nextentry, k.len, k.nextentry >= 0 ? Generations : Stamp{}};

  if (ForContinues(f, start)) {
    forindex++;
  } else {
    nextstmt = StatementEnd(s);
    CurrentLineNbr = line;
  }
}

// NEXT with one plain name, the common case, is looked up where it stands
// in the program text (findvar remembers it there) instead of in a copy.
static bool SingleName(const char *p) {
  if (!IsNameStart(*p)) return false;
  while (IsNameChar(*p)) p++;
  if (*p == '$' || *p == '(') return false;
  while (*p == ' ') p++;
  return *p == 0 || *p == '\'';
}

// NEXT in full: the named variables (or none) matched against the loops.
__attribute__((noinline)) static void NextSearch(void) {
  float *vars[20];
  int nvars = 0;
  if (SingleName(cmdline)) {
    vars[nvars++] = (float *)findvar(cmdline, V_NOFIND_ERR);
  } else {
    ArgList own;
    const ArgList &a = SplitArgs(cmdline, 40, ",", own);
    for (int i = 1; i < a.argc; i += 2)
      if (*a.argv[i] != ',') error("Illegal character in variable");
    for (int i = 0; i < a.argc; i += 2) vars[nvars++] = (float *)findvar(a.raw[i], V_NOFIND_ERR);
  }

  for (;;) {
    int i = -1, k = -1;
    if (nvars) {
      for (int e = forindex - 1; e >= 0 && i < 0; e--)
        for (int j = nvars - 1; j >= 0; j--)
          if (forstack[e].var == vars[j]) {
            i = e;
            k = j;
            break;
          }
    } else {
      for (int e = 0; e < forindex && i < 0; e++)
        if (forstack[e].nextid == cmdline) i = e;
    }
    if (i < 0) error("Cannot find a matching FOR");

    if (StepFor(i)) return;
    RemoveFor(i);
    if (nvars == 0) return;
    for (; k < nvars - 1; k++) vars[k] = vars[k + 1];
    if (--nvars == 0) return;
  }
}

// Reached when the statement loop could not step the NEXT itself (a THEN's
// NEXT is a copy, never a loop's nextid), or when its facts have gone stale:
// whether the NEXT still names just the innermost loop's variable, the entry
// findvar would give as long as it holds that name.
void cmd_next(void) {
  int i = forindex - 1;
  if (i >= 0 && forstack[i].nextid == cmdline && ForFact[i].entry >= 0) {
    const s_forstack &f = forstack[i];
    ForFacts &k = ForFact[i];
    const s_vartbl &v = vartbl[k.entry];
    if (k.entry < varcnt && v.type == 1 && v.dims[0] == 0 && &v.val.f == f.var && v.name[k.len] == 0 &&
        NamesJust(cmdline, v.name, k.len)) {
      k.made = Generations;
      NextOfInnermost(cmdline);
      return;
    }
  }
  NextSearch();
}

// ---- DO, WHILE, LOOP, WEND, EXIT -------------------------------------------------------------

static void RemoveDo(int i) {
  for (; i < doindex - 1; i++) {
    dostack[i] = dostack[i + 1];
    DoLine[i] = DoLine[i + 1];
    LoopLine[i] = LoopLine[i + 1];
  }
  doindex--;
}

static char *ScanLoop(char *from, char open, char close, char **start, int *line) {
  int level = 1;
  char *s, *p = from;
  while ((s = NextStatement(p, line, start)) != nullptr) {
    if (*s == open) level++;
    else if (*s == close && --level == 0) return s;
    p = StatementEnd(s);
  }
  error(open == TKN(C_WHILE) ? "WHILE without matching WEND" : "DO without matching LOOP");
}

void cmd_do(void) {
  char *cond = nullptr;
  char close;
  if (cmdtoken == C_WHILE) {
    cond = cmdline;
    close = TKN(C_WEND);
  } else {
    close = TKN(C_LOOP);
    char *p = cmdline;
    while (*p && *p != TKN(T_WHILE)) p++;
    if (*p) cond = p + 1;
  }
  // The condition stays where it is written: a copy made by THEN ... ELSE
  // would be gone by the time the WEND or LOOP evaluates it.
  if (cond && inside_then_else) error("Cannot run DO WHILE inside THEN ELSE");

  for (int i = 0; i < doindex; i++)
    if (dostack[i].doptr == nextstmt) {
      RemoveDo(i);
      break;
    }
  if (doindex == MAXDOLOOPS) error("Too many nested DO or WHILE loops");

  s_dostack &d = dostack[doindex];
  d.evalptr = cond;
  d.doptr = nextstmt;
  DoLine[doindex] = CurrentLineNbr;

  char *lstart;
  int line;
  char *s = ScanLoopCached(nextstmt, TKN(cmdtoken), close, &lstart, &line);
  d.loopptr = lstart;
  d.loopid = StatementArgs(s);
  LoopLine[doindex] = line;

  if (cond && cmdtoken == C_DO) {
    char *p = d.loopid;
    while (*p && (unsigned char)*p < 0x80) p++;
    if (*p == TKN(T_WHILE)) error("Matching LOOP also has a WHILE test");
    if (*p == TKN(T_UNTIL)) error("Matching LOOP also has an UNTIL test");
  }
  if (cond && getnumber(cond) == 0) {
    nextstmt = d.loopptr;
    CurrentLineNbr = line;
  }
  doindex++;
}

void cmd_loop(void) {
  int i;
  for (i = 0; i < doindex; i++)
    if (dostack[i].loopid == cmdline) break;
  if (i == doindex) error("LOOP without a matching DO");

  bool again;
  if (dostack[i].evalptr) {
    again = getnumber(dostack[i].evalptr) != 0;
    checkend(cmdline);
  } else if ((unsigned char)*cmdline < 0x80) {
    checkend(cmdline);
    again = true;
  } else if (*cmdline == TKN(T_WHILE)) {
    again = getnumber(cmdline + 1) != 0;
  } else if (*cmdline == TKN(T_UNTIL)) {
    again = getnumber(cmdline + 1) == 0;
  } else {
    error("Invalid syntax");
  }
  if (again) {
    nextstmt = dostack[i].doptr;
    CurrentLineNbr = DoLine[i];
  } else {
    RemoveDo(i);
  }
}

// Continues after the statement that starts at `start` (a NEXT, LOOP or WEND).
static void ContinueAfter(char *start, int line) {
  int l = line;
  char *s = NextStatementAt(start, &l);
  nextstmt = StatementEnd(s);
  CurrentLineNbr = l;
}

void cmd_exit(void) {
  char *p = cmdline;
  while (*p && *p != TKN(T_FOR)) p++;
  if (*p) {
    if (forindex == 0) error("No FOR loop is in effect");
    forindex--;
    checkend(p + 1);
    ContinueAfter(forstack[forindex].nextptr, NextLine[forindex]);
  } else {
    if (doindex == 0) error("No DO loop is in effect");
    doindex--;
    ContinueAfter(dostack[doindex].loopptr, LoopLine[doindex]);
  }
}

void cmd_end(void) {
  checkend(cmdline);
  CloseAllFiles();   // a program that ends leaves nothing unwritten
  longjmp_mark();
}
