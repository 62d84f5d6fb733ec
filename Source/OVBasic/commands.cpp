// Control flow: GOTO, GOSUB, RETURN, ON, IF (single line and block), FOR,
// NEXT, DO, WHILE, LOOP, WEND, EXIT and END. Jump targets are found in the
// program text when the statement runs; the loop stacks hold pointers into it.
// The commonest forms bind the statement the loop runs them for
// (MemoStatement.h): their next runs go straight to the bound form.
//
// Where control lands in the middle of a line (RETURN, NEXT, LOOP, a skipped
// block) the statement loop passes no line header, so the number of the line
// landed in is carried beside each return point and restored with it: errors
// and interrupts then see the line that is really running.
#include <cstring>
#include "Ondravel.h"
#include "Hal.h"
#include "MemoArgs.h"
#include "MemoFlow.h"
#include "MemoStatement.h"
#include "Misc.h"

s_forstack forstack[MAXFORLOOPS];
s_dostack dostack[MAXDOLOOPS];
char *gosubstack[MAXGOSUB];
int forindex, doindex, gosubindex, NextData, inside_then_else;

// Line numbers that go with the stacks' text pointers.
int ForLine[MAXFORLOOPS];           // line of forptr
static int NextLine[MAXFORLOOPS];   // line of the matching NEXT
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

static char *GotoBound(BoundStatement &s) { return nextstmt = s.to; }

static char *GosubBound(BoundStatement &s) {
  nextstmt = s.end;
  PushGosub();
  return nextstmt = s.to;
}

// Where GOTO or GOSUB goes; a plain line number binds the statement to it.
static char *Jump(char *(*bound)(BoundStatement &)) {
  char *args = cmdline, *to = JumpTarget(args);
  BoundStatement *s = Binding(args);
  if (s && PlainLineNumber(args) >= 0) {
    s->to = to;
    s->bound = bound;
    s->quiet = true;
  }
  return to;
}

void cmd_goto(void) { nextstmt = Jump(GotoBound); }

void cmd_gosub(void) {
  PushGosub();
  nextstmt = Jump(GosubBound);
}

static void Return(void) {
  if (gosubindex == 0) error("No GOSUB to return to");
  nextstmt = gosubstack[--gosubindex];
  CurrentLineNbr = GosubLine[gosubindex];
}

static char *ReturnBound(BoundStatement &s) {
  nextstmt = s.end;
  Return();
  return nextstmt;
}

void cmd_return(void) {
  checkend(cmdline);
  if (BoundStatement *s = Binding(cmdline)) {
    s->bound = ReturnBound;
    s->quiet = true;
  }
  Return();
}

// The lines of the bound ON statements, by the program text they were
// found in: taken afresh once it has changed; while it has not, a program
// with more targets than fit runs the rest from their text.
struct OnTarget {
  int nbr;
  char *to;   // found when first taken
};
#define ON_TARGETS 4096
static OnTarget OnTargets[ON_TARGETS];
static unsigned OnTargetsUsed;
static Stamp OnTargetsMade;   // ON_PROGRAM

static OnTarget *NewOnTargets(int n) {
  if (!Fresh(OnTargetsMade, ON_PROGRAM)) {
    OnTargetsMade = Generations;
    OnTargetsUsed = 0;
  }
  if (n > (int)(ON_TARGETS - OnTargetsUsed)) return nullptr;
  OnTarget *t = &OnTargets[OnTargetsUsed];
  OnTargetsUsed += n;
  return t;
}

// Goes to target n (1 up) of an ON statement; its line is that of t.
static void OnJump(bool gosub, OnTarget &t) {
  if (gosub) PushGosub();
  if (!t.to) t.to = RememberedLine(t.nbr);
  nextstmt = t.to;
}

static char *OnBound(BoundStatement &s) {
  cmdline = s.args;
  nextstmt = s.end;
  int n = OVround(ValueOf(s.on.sel));
  if (n < 0 || n > 255) error("Number out of range");
  if (n == 0 || n > s.on.count) return nextstmt;
  OnJump(s.on.gosub, OnTargets[s.on.first + n - 1]);
  return nextstmt;
}

void cmd_on(void) {
  const char delim[] = {TKN(T_GOTO), TKN(T_GOSUB), ',', 0};
  ArgList own;
  const ArgList &a = SplitArgs(cmdline, 99, delim, own);
  int argc = a.argc;
  if (argc < 3 || !(argc & 1) || (*a.argv[1] != TKN(T_GOTO) && *a.argv[1] != TKN(T_GOSUB)))
    error("Invalid syntax");
  bool gosub = *a.argv[1] == TKN(T_GOSUB);
  int count = (argc - 1) / 2;
  // bound when the selector stands in the text and every line is a plain number
  BoundStatement *b = InProgramText(a.raw[0]) ? Binding(cmdline) : nullptr;
  for (int k = 1; b && k <= count; k++)
    if (PlainLineNumber(a.raw[k * 2]) < 0) b = nullptr;
  OnTarget *t = b ? NewOnTargets(count) : nullptr;
  if (t) {
    for (int k = 1; k <= count; k++) t[k - 1] = {PlainLineNumber(a.raw[k * 2]), nullptr};
    b->on = {ValueAt(a.raw[0]), (int)(t - OnTargets), count, gosub};
    b->bound = OnBound;
    OnBound(*b);
    return;
  }
  int n = getinteger(a.raw[0]);
  if (n < 0 || n > 255) error("Number out of range");
  if (n == 0 || n > count) return;
  int line = LineArg(a.raw[n * 2]);
  if (gosub) PushGosub();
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

// A single-line IF without ELSE, bound: its condition, and where each
// outcome goes on (for THEN n, found the first time it is taken).
static char *IfBound(BoundStatement &s) {
  cmdline = s.args;
  nextstmt = s.end;
  if (ValueOf(s.when.cond) != 0) {
    if (!s.when.yes) s.when.yes = RememberedLine(LineArg(s.when.linearg));
    return nextstmt = s.when.yes;
  }
  return nextstmt = s.when.no;
}

static void IfChain(bool elseif);

// A block IF, bound: its condition, and where it goes on when that is false
// (found the first time; not kept when it is an ELSEIF, whose chain is read).
static char *BlockIfBound(BoundStatement &s) {
  cmdline = s.args;
  nextstmt = s.end;
  if (ValueOf(s.block.cond) != 0) return nextstmt;
  if (s.block.to) {
    if (s.block.line >= 0) CurrentLineNbr = s.block.line;
    return nextstmt = s.block.to;
  }
  int before = CurrentLineNbr, line;
  char *e = ScanBlockCached(nextstmt, true, &line);
  CurrentLineNbr = line;
  nextstmt = StatementEnd(e);
  if (*e != TKN(C_ELSEIF)) {
    s.block.to = nextstmt;
    s.block.line = line == before ? -1 : line;   // -1: no line header was passed
    return nextstmt;
  }
  cmdline = StatementArgs(e);
  IfChain(true);
  return nextstmt;
}

void cmd_if(void) { IfChain(false); }

// IF read from its text, or the ELSEIF its block's scan reached.
static void IfChain(bool elseif) {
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

    // the two commonest forms bind the statement (items copied out of the
    // text would be gone by the next run)
    BoundStatement *b = argc <= 3 && !elseif && InProgramText(a->raw[0]) ? Binding(cmdline) : nullptr;
    if (b && argc == 3 && IsDigit(*argv[2]) && InProgramText(a->raw[2]) && PlainLineNumber(a->raw[2]) >= 0) {
      b->when = {ValueAt(a->raw[0]), a->raw[2], nullptr, NextProgramLine(cmdline)};
      b->bound = IfBound;
      IfBound(*b);
      return;
    }
    if (b && argc == 3 && !IsDigit(*argv[2])) {
      b->when = {ValueAt(a->raw[0]), nullptr, AfterToken(cmdline, thentkn), NextProgramLine(cmdline)};
      b->bound = IfBound;
      IfBound(*b);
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
    if (b) {
      b->block = {ValueAt(a->raw[0]), nullptr, -1};
      b->bound = BlockIfBound;
      BlockIfBound(*b);
      return;
    }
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

static char *ElseBound(BoundStatement &s) {
  if (s.skip.line >= 0) CurrentLineNbr = s.skip.line;
  return nextstmt = s.skip.to;
}

// ELSE or ELSEIF met in the flow: the block's true branch has run.
void cmd_else(void) {
  if (cmdtoken == C_ELSE) checkend(cmdline);
  int before = CurrentLineNbr, line;
  char *s = ScanBlockCached(nextstmt, false, &line);
  CurrentLineNbr = line;
  nextstmt = StatementEnd(s);
  if (BoundStatement *b = Binding(cmdline)) {
    b->skip = {nextstmt, line == before ? -1 : line};
    b->bound = ElseBound;
    b->quiet = true;
  }
}

// ---- FOR, NEXT -------------------------------------------------------------------------

static bool Lost[MAXFORLOOPS];

static void RemoveFor(int i) {
  for (; i < forindex - 1; i++) {
    forstack[i] = forstack[i + 1];
    ForLine[i] = ForLine[i + 1];
    NextLine[i] = NextLine[i + 1];
    Lost[i] = Lost[i + 1];
  }
  forindex--;
}

// Loops whose scalar was erased (CLEAR) are Lost: the loop still holds the
// place in the table, and steps whatever number stands there when its NEXT
// comes; a place that is free then, or holds a string or an array, ends the
// loop instead, since stepping it would write into what is not a number
// (LoopsSettled).
static bool AnyLost;

void ForgetLoopsIn(const void *from, const void *to, bool scalar) {
  for (int i = forindex - 1; i >= 0; i--) {
    if ((const void *)forstack[i].var < from || (const void *)forstack[i].var >= to) continue;
    if (scalar) Lost[i] = AnyLost = true;
    else RemoveFor(i);
  }
}

// Before a NEXT looks for its loop: each lost one taken up again or ended.
static void LoopsSettled(void) {
  if (!AnyLost) return;
  AnyLost = false;
  for (int i = forindex - 1; i >= 0; i--) {
    if (!Lost[i]) continue;
    size_t e = (size_t)((char *)forstack[i].var - (char *)vartbl) / sizeof(s_vartbl);
    const s_vartbl &v = vartbl[e];
    Lost[i] = false;
    if (!((int)e < varcnt && &v.val.f == forstack[i].var && v.type == 1 && v.dims[0] == 0)) RemoveFor(i);
  }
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

// A new loop on var: one on the same variable is left first.
static s_forstack &PushFor(float *var) {
  for (int i = 0; i < forindex; i++)
    if (forstack[i].var == var) {
      RemoveFor(i);
      break;
    }
  if (forindex == MAXFORLOOPS) error("Too many nested FOR loops");
  s_forstack &f = forstack[forindex];
  f.var = var;
  return f;
}

// The loop just pushed, with its NEXT (command byte s, its statement's
// start and line) and its variable at start: entered, or passed over.
static void EnterFor(s_forstack &f, char *s, char *nstart, int line, float start) {
  f.forptr = nextstmt;
  f.nextptr = nstart;
  f.nextid = StatementArgs(s);
  ForLine[forindex] = CurrentLineNbr;
  NextLine[forindex] = line;
  Lost[forindex] = false;
  if (ForContinues(f, start)) {
    forindex++;
  } else {
    nextstmt = StatementEnd(s);
    CurrentLineNbr = line;
  }
}

static void ForInFull(BoundStatement *b);

// FOR bound: its variable and values, while the variables are unchanged.
static char *ForBound(BoundStatement &b) {
  cmdline = b.args;
  nextstmt = b.end;
  if (!Fresh(b.loop.made, ON_BOTH)) {
    ForInFull(&b);
    return nextstmt;
  }
  VarIndex = b.loop.entry;
  s_forstack &f = PushFor(b.loop.var);
  float start = *f.var = ValueOf(b.loop.from);
  f.tovalue = ValueOf(b.loop.to);
  f.stepvalue = b.loop.step.text ? ValueOf(b.loop.step) : 1;
  EnterFor(f, b.loop.next, b.loop.nstart, b.loop.line, start);
  return nextstmt;
}

// FOR read from its text; b: the statement to bind, if it may be.
static void ForInFull(BoundStatement *b) {
  ArgList own;
  char name[STRINGSIZE];
  const char delim[] = {TKN(T_EQUAL), TKN(T_TO), TKN(T_STEP), 0};
  const ArgList &a = SplitArgs(cmdline, 7, delim, own);
  int argc = a.argc;
  if ((argc != 5 && argc != 7) || *a.argv[1] != TKN(T_EQUAL) || *a.argv[3] != TKN(T_TO))
    error("FOR with misplaced = or TO");
  if (argc == 7 && *a.argv[5] != TKN(T_STEP)) error("Invalid syntax");

  // The copy has no spaces left to trim; the name is looked up where it stands.
  strcpy(name, a.argv[0]);   // an item is shorter than the line it came from
  Stamp made = Generations;
  float *var = (float *)findvar(a.raw[0], V_FIND);
  int entry = VarIndex;
  if (vartype(a.raw[0]) != 1) error("Numeric variable required");
  // taken before the values run, which may change the variables
  char *from = a.raw[2], *to = a.raw[4], *step = argc == 7 ? a.raw[6] : nullptr;
  // items copied out of the text would be gone by the next run; an array
  // element is found again each time, since its subscript may change
  const s_vartbl &v = vartbl[entry];
  if (!(b && InProgramText(from) && InProgramText(to) && (!step || InProgramText(step)) && v.dims[0] == 0 &&
        &v.val.f == var))
    b = nullptr;
  BoundValue vfrom = ValueAt(from), vto = ValueAt(to), vstep = ValueAt(step);

  s_forstack &f = PushFor(var);
  float start = *var = b ? ValueOf(vfrom) : getnumber(from);
  f.tovalue = b ? ValueOf(vto) : getnumber(to);
  f.stepvalue = !step ? 1 : b ? ValueOf(vstep) : getnumber(step);
  char *nstart;
  int line;
  char *s = ScanNextCached(nextstmt, name, (int)strlen(name), &nstart, &line);
  if (b && Fresh(b->tag.made, ON_PROGRAM)) {
    b->loop = {made, var, entry, vfrom, vto, vstep, s, nstart, line};
    b->bound = ForBound;
  }
  EnterFor(f, s, nstart, line, start);
}

void cmd_for(void) { ForInFull(Binding(cmdline)); }

// An empty loop: loop i, the innermost, has just been stepped by the bound
// NEXT b that is its whole body, and goes round again. It goes round here
// while nothing else is due: each turn is a run of the NEXT, with the same
// checks between them that the statement loop makes (no interrupt is armed
// and no trace is on, so those stay as they are).
__attribute__((noinline)) static char *GoRound(int i, BoundStatement &b) {
  s_forstack &f = forstack[i];
  if (TraceOn || InterruptArmed()) return nextstmt;
  float *var = f.var, x = *var, to = f.tovalue, step = f.stepvalue;
  while (!BoardDue && !OVAbort) {
    x += step;
    *var = x;
    if (!((step >= 0 && x <= to) || (step < 0 && x >= to))) {
      forindex--;
      if (b.line >= 0) CurrentLineNbr = b.line;
      return nextstmt = b.end;
    }
  }
  return nextstmt;
}

// A loop whose body is one quiet bound statement (an assignment, say) and
// then its NEXT b: loop i has just been stepped by b, and goes round here,
// the body and the NEXT in turn, with the checks the statement loop makes
// between them (no interrupt is armed, no trace is on, and a quiet form
// gives the board no turn, so those stay as they are). Anything else, and
// it hands the statement it stands at back to the statement loop.
__attribute__((noinline)) static char *RunBody(int i, BoundStatement &b) {
  s_forstack &f = forstack[i];
  char *at = f.forptr;
  BoundStatement &body = BoundStatements[TextSlot(at, BOUND_STATEMENTS)];
  if (Forgetful || TraceOn || InterruptArmed()) return nextstmt;
  if (!Knows(body.tag, at, ON_PROGRAM) || body.end != b.tag.at) return nextstmt;
  // What was found above holds while the generations do: the loop asks
  // only that, and what the body itself may change (a NEXT can be a body).
  const Stamp now = Generations;
  const int bodyLine = body.line >= 0 ? body.line : ForLine[i];
  const int nextLine = b.line >= 0 ? b.line : bodyLine;
  // ForContinues spelled out, here and in GoRound: GCC keeps the registers
  // of these two loops better so, by a few instructions a turn.
  const float to = f.tovalue, step = f.stepvalue;
  const bool up = step >= 0, down = step < 0;   // neither for a NaN step
  // The board's turn and Ctrl-C are asked after each body, as they are
  // after each statement.
  if (BoardDue | OVAbort) return nextstmt;
  while (body.bound && body.quiet) {
    CurrentLineNbr = bodyLine;
    char *q = body.bound(body);
    if (q != b.tag.at || (BoardDue | OVAbort)) return q;
    CurrentLineNbr = nextLine;
    if (!(forindex == i + 1 && f.var == b.next.var && Fresh(now, ON_BOTH) && body.tag.at == at)) return q;
    float x = *f.var + step;
    *f.var = x;
    if (!((up && x <= to) || (down && x >= to))) {
      forindex = i;
      return nextstmt = b.end;
    }
    nextstmt = at;
  }
  CurrentLineNbr = ForLine[i];
  return nextstmt;
}

// NEXT's step of loop i, where the NEXT is the bound statement b.
static char *StepBound(int i, BoundStatement &b) {
  nextstmt = b.end;
  if (!StepFor(i)) {
    RemoveFor(i);
    return nextstmt;
  }
  if (forstack[i].forptr == b.tag.at && i == forindex - 1) return GoRound(i, b);
  return nextstmt;
}

static void NextInFull(BoundStatement *b);

// NEXT with one name, bound: the variable it names.
static char *NextBound(BoundStatement &b) {
  int i = forindex - 1;
  if (i >= 0 && forstack[i].var == b.next.var && Fresh(b.next.made, ON_BOTH)) {
    // the innermost loop
    if (!StepFor(i)) {
      forindex = i;
      return nextstmt = b.end;
    }
    return nextstmt == b.tag.at ? GoRound(i, b) : RunBody(i, b);
  }
  cmdline = b.args;
  nextstmt = b.end;
  NextInFull(&b);
  return nextstmt;
}

// NEXT without a name, bound: the first loop it closes.
static char *BareNextBound(BoundStatement &b) {
  LoopsSettled();
  for (int e = 0; e < forindex; e++)
    if (forstack[e].nextid == b.args) return StepBound(e, b);
  nextstmt = b.end;
  error("Cannot find a matching FOR");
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

// NEXT in full: the named variables (or none) matched against the loops;
// b: the statement to bind, if it may be.
static void NextInFull(BoundStatement *b) {
  float *vars[20];
  int nvars = 0;
  if (SingleName(cmdline)) {
    Stamp made = Generations;
    vars[nvars++] = (float *)findvar(cmdline, V_NOFIND_ERR);
    if (b) {
      b->next = {made, vars[0]};
      b->bound = NextBound;
      b->quiet = true;
    }
  } else {
    ArgList own;
    const ArgList &a = SplitArgs(cmdline, 40, ",", own);
    for (int i = 1; i < a.argc; i += 2)
      if (*a.argv[i] != ',') error("Illegal character in variable");
    for (int i = 0; i < a.argc; i += 2) vars[nvars++] = (float *)findvar(a.raw[i], V_NOFIND_ERR);
    if (b && a.argc == 0) {
      b->bound = BareNextBound;
      b->quiet = true;
    }
  }

  LoopsSettled();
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

void cmd_next(void) { NextInFull(Binding(cmdline)); }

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

// The loop that the LOOP or WEND with the arguments at id closes.
static int LoopClosedAt(const char *id) {
  int i = 0;
  while (i < doindex && dostack[i].loopid != id) i++;
  if (i == doindex) error("LOOP without a matching DO");
  return i;
}

// Loop i goes round again from its start, or is left.
static void LoopTurn(int i, bool again) {
  if (again) {
    nextstmt = dostack[i].doptr;
    CurrentLineNbr = DoLine[i];
  } else {
    RemoveDo(i);
  }
}

static void LoopInFull(BoundStatement *b);

// LOOP or WEND, bound: which condition it tests (`D`: its DO's or WHILE's,
// `W` or `U`: its own LOOP WHILE or UNTIL, 0: none); when the loop it closes
// has a condition where it had none, or none where it had one, it is read
// in full.
static char *LoopBound(BoundStatement &s) {
  cmdline = s.args;
  nextstmt = s.end;
  int i = LoopClosedAt(s.args);
  char *eval = dostack[i].evalptr;
  if ((s.until.kind == 'D') != (eval != nullptr)) {
    LoopInFull(&s);
    return nextstmt;
  }
  if (eval && s.until.cond.text != eval) s.until.cond = ValueAt(eval);
  LoopTurn(i, !s.until.kind || (ValueOf(s.until.cond) != 0) == (s.until.kind != 'U'));
  return nextstmt;
}

// LOOP or WEND read from its text; b: the statement to bind, if it may be.
static void LoopInFull(BoundStatement *b) {
  int i = LoopClosedAt(cmdline);
  bool again;
  char kind = 0, *cond = nullptr;
  if (dostack[i].evalptr) {
    again = getnumber(dostack[i].evalptr) != 0;
    checkend(cmdline);
    kind = 'D', cond = dostack[i].evalptr;
  } else if ((unsigned char)*cmdline < 0x80) {
    checkend(cmdline);
    again = true;
  } else if (*cmdline == TKN(T_WHILE)) {
    again = getnumber(cmdline + 1) != 0;
    kind = 'W', cond = cmdline + 1;
  } else if (*cmdline == TKN(T_UNTIL)) {
    again = getnumber(cmdline + 1) == 0;
    kind = 'U', cond = cmdline + 1;
  } else {
    error("Invalid syntax");
  }
  if (b && Fresh(b->tag.made, ON_PROGRAM)) {
    b->until = {ValueAt(cond), kind};
    b->bound = LoopBound;
  }
  LoopTurn(i, again);
}

void cmd_loop(void) { LoopInFull(Binding(cmdline)); }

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
