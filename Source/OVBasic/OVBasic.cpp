// The interpreter's spine: the prompt loop with its recovery point, the
// statement loop that dispatches one handler per statement, and the single
// error exit through which every failure leaves.
#include <cstdio>
#include <cstring>
#include "Ondravel.h"
#include "Misc.h"
#include "Hal.h"
#include "SDCard/SDCard.h"
#include "Memo.h"
#include "MemoStatement.h"

char inpbuf[STRINGSIZE];
char tknbuf[TKNBUF_SIZE];
char lastcmd[STRINGSIZE];
char PromptString[49] = "\"> \"";
char *pp, *cmdline, *nextstmt, *ContinuePoint, *InterruptReturn;
int cmdtoken, targ, CurrentLineNbr, TraceOn, Autorun, OptionErrorAbort = 1;
static int FirstTimeRun = 1;
static bool InError;   // CloseAllFiles failing inside the exit must not re-enter it

void longjmp_mark(void) {
  ThisStatement = nullptr;   // whatever it ran for is abandoned
  throw MarkJump{};
}

void clearstack(void) {
  NextData = 0;
  forindex = doindex = gosubindex = 0;
  ContinuePoint = nullptr;
  CloseAllFiles();
  inside_then_else = 0;
}

void error(const char *msg) {
  if (InError) longjmp_mark();
  InError = true;
  // A message can be a whole string's worth (ERROR "..."), so the line is
  // built where it fits and inpbuf keeps as much of it as it holds.
  char line[STRINGSIZE + 32];
  const char *sep = msg[0] ? ": " : "";
  if (OVCharPos > 1) OVPrintString("\r\n");
  if (CurrentLineNbr)
    snprintf(line, sizeof(line), "Error line %d%s%.255s\r\n", CurrentLineNbr, sep, msg);
  else
    snprintf(line, sizeof(line), "Error%s%.255s\r\n", sep, msg);
  size_t n = strlen(line);
  if (n > STRINGSIZE - 1) n = STRINGSIZE - 1;
  memcpy(inpbuf, line, n);
  inpbuf[n] = 0;
  BoardCommandFailed(true);
  try {
    OVPrintString(line);
    ClearTempStringSpace();
    clearstack();   // closes every file too
  } catch (...) {
    InError = false;
    throw;
  }
  InError = false;
  longjmp_mark();
}

void InitBasic(void) {
  SetTokenTableSize();
  if (CommandTableSize >= 128) error("Command table too large");
  if (TokenTableSize >= 128) error("Token table too large");
  varcnt = 0;
  TraceOn = 0;
  clearprog();   // empty program memory, then the variables and the stacks
}

// A statement the loop meets outside the program text, read afresh each time.
static BoundStatement Outside;

// Between two statements, in this order: the interrupt poll, the board's
// turn, the end of the program, a Ctrl-C. Whether an interrupt is armed is
// asked again wherever it may have changed: after a handler or the board's
// turn, and after a bound form that is not quiet if the board's time ran in
// it (a bound form arms nothing itself; an interrupt handler may).
// Where nothing is due, the end of the program is found as the next
// statement, which stops the loop before it runs anything.
void ExecuteProgram(void) {
  char *p = pp;
  if (OVAbort) CheckAbort();
  bool armed = InterruptArmed();
  unsigned ran = BoardTimeRuns;   // when armed was asked
  for (;;) {
    if (Forgetful) ForgetAll();
    BoundStatement &s = StatementAt(p, Outside);
    if (s.line >= 0) {
      CurrentLineNbr = s.line;
      if (TraceOn) {
        snprintf(inpbuf, sizeof(inpbuf), "[%d]", CurrentLineNbr);
        OVPrintString(inpbuf);   // may wait for the console, giving the board turns
        armed = InterruptArmed();
      }
    }
    if (s.bound) {
      bool quiet = s.quiet;
      p = s.bound(s);
      if (!quiet) {
        if (strtmp[0]) ClearTempStringSpace();
        if (BoardTimeRuns != ran) [[unlikely]] {
          ran = BoardTimeRuns;
          armed = InterruptArmed();
        }
      }
      if (armed) {
        check_interrupt();
        p = nextstmt;
      }
    } else {
      if (s.stop) break;
      cmdline = s.args;
      nextstmt = s.end;
      if (s.run) {
        cmdtoken = s.token;
        targ = KW_COMMAND;
        ThisStatement = &s;
        s.run();
        ThisStatement = nullptr;
        if (strtmp[0]) ClearTempStringSpace();
        armed = InterruptArmed();
        if (armed) check_interrupt();
      }
      p = nextstmt;
    }
    if (BoardDue | OVAbort) {
      if (BoardDue) {
        BoardService();
        armed = InterruptArmed();
        p = nextstmt;
      }
      if (p[0] == 0 && p[1] == 0) break;
      if (OVAbort) CheckAbort();
    }
  }
  pp = p;
}

void execute_one_command(char *p) {
  inside_then_else = 1;
  ThisStatement = nullptr;   // a copy: nothing of it is kept
  CheckAbort();
  targ = KW_COMMAND;
  pp = p;
  while (*pp == ' ') pp++;
  unsigned char c = (unsigned char)*pp;
  if (IsCommandToken(c)) {
    cmdtoken = c - 0x80;
    cmdline = pp + 1;
    while (*cmdline == ' ') cmdline++;
    commandtbl[cmdtoken].fptr();
  } else {
    cmdtoken = C_LET;
    cmdline = pp;
    cmd_let();
  }
  ClearTempStringSpace();
  inside_then_else = 0;
}

void cmd_null(void) {}

void EnterLine(void) {
  tokenise();
  if (tknbuf[0] == 1) {
    clearvars();
    clearstack();
    AddProgramLine();
    return;
  }
  pp = tknbuf;
  BoardCommandFailed(false);
  ExecuteProgram();
}

static void RunStartupFile(void) {
  // AUTORUN.BAS, or the program the card offers in its place
  char name[16];
  snprintf(name, sizeof(name), "%s", FSStartupFileName());
  OptionErrorAbort = 0;
  int found;
  try {
    found = SDFileExists(name);
  } catch (...) {
    OptionErrorAbort = 1;
    throw;
  }
  OptionErrorAbort = 1;
  if (!found) return;
  mergefile(name);
  pp = pmemory;
  ExecuteProgram();
}

// The prompt, evaluated from its expression. Where that fails (a heap a POKE
// has damaged leaves no room even for its temporary string) the message has
// been shown and the plain prompt stands in, so the machine still takes the
// CLEAR or NEW that mends it instead of failing at every prompt for ever.
static const char *PromptText(void) {
  try {
    return getCstring(PromptString);
  } catch (MarkJump &) {
    StackDepth = 0;   // the failure left its nesting counted, as any error does
    return "> ";
  }
}

static void PromptPass(void) {
  OVAbort = 0;
  while (OVInkey() != -1) {
  }
  if (FirstTimeRun) {
    FirstTimeRun = 0;
    if (Autorun) RunStartupFile();
  }
  InterruptReturn = nullptr;
  if (OVCharPos > 1) OVPrintString("\r\n");
  OVPrintString(PromptText());
  ClearTempStringSpace();
  CurrentLineNbr = 0;
  OVgetline(0, inpbuf);
  if (inpbuf[0] == 0) return;
  if (!checkstring(inpbuf, "EDIT")) strcpy(lastcmd, inpbuf);
  EnterLine();
}

// A stop inside a line typed at the prompt leaves nothing to resume: that
// line's buffer is about to be overwritten by the next one.
static bool InTypedLine(const char *p) { return p >= tknbuf && p < tknbuf + TKNBUF_SIZE; }

void OVBasicStart(void) {
  // What the C start-up code gives these at every reset: RAM cleared, so
  // nothing found before is remembered either.
  ForgetAll();
  strcpy(PromptString, "\"> \"");
  OptionErrorAbort = 1;
  FirstTimeRun = 1;
  InitBasic();
  for (;;) {
    try {
      PromptPass();
    } catch (MarkJump &) {
      StackDepth = 0;
      ContinuePoint = InTypedLine(nextstmt) ? nullptr : nextstmt;
    }
  }
}
