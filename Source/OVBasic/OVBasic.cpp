// The interpreter's spine: the prompt loop with its recovery point, the
// statement loop that dispatches one handler per statement, and the single
// error exit through which every failure leaves.
#include <cstdio>
#include <cstring>
#include "Ondravel.h"
#include "Board.h"
#include "SDCard/SDCard.h"
#include "TextCache.h"

char inpbuf[STRINGSIZE];
char tknbuf[STRINGSIZE];
char lastcmd[STRINGSIZE];
char PromptString[49] = "\"> \"";
char *pp, *cmdline, *nextstmt, *ContinuePoint, *InterruptReturn;
int cmdtoken, targ, CurrentLineNbr, TraceOn, Autorun, OptionErrorAbort = 1;
unsigned ProgramGeneration;
static int FirstTimeRun = 1;
static bool InError;   // CloseAllFiles failing inside the exit must not re-enter it

void longjmp_mark(void) { throw MarkJump{}; }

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

// Where each statement of the program ends, remembered by the address of its arguments.
struct EndCacheEntry {
  const char *p;
  unsigned gen;
  char *end;
};
#define END_CACHE_SIZE 1024
static EndCacheEntry EndCache[END_CACHE_SIZE];

static inline char *ArgsEnd(char *p) {
  EndCacheEntry &e = EndCache[TextSlot(p, END_CACHE_SIZE)];
  if (e.p == p && e.gen == ProgramGeneration) return e.end;
  char *end = p + strlen(p);
  if (InProgramText(p)) e = {p, ProgramGeneration, end};
  return end;
}

static inline bool IsCommandToken(unsigned char c) {
  unsigned idx = c - 0x80u;
  return c >= 0x80 && (int)idx < CommandTableSize - 1 && (commandtbl[idx].type & KW_COMMAND);
}

void ExecuteProgram(void) {
  char *p = pp;   // scanned in a register; pp itself is kept right for the handlers
  for (;;) {
    if (OVAbort) CheckAbort();
    while (*p == ' ') p++;
    if (*p == 0) p++;
    if (*p == 1) {
      CurrentLineNbr = LineNumber(p);
      if (TraceOn) {
        snprintf(inpbuf, sizeof(inpbuf), "[%d]", CurrentLineNbr);
        OVPrintString(inpbuf);
      }
      p += 3;
    }
    while (*p == ' ') p++;
    pp = p;
    unsigned char c = (unsigned char)*p;
    if (c) {
      char *args = p + 1;
      while (*args == ' ') args++;
      cmdline = args;
      nextstmt = ArgsEnd(args);
    } else {
      nextstmt = p;
    }
    if (c != 0 && c != '\'') {
      if (IsCommandToken(c)) {
        cmdtoken = c - 0x80;
        targ = KW_COMMAND;
        commandtbl[cmdtoken].fptr();
      } else {
        cmdline = p;
        cmdtoken = C_LET;
        cmd_let();
      }
      if (strtmp[0]) ClearTempStringSpace();
      if (InterruptArmed()) check_interrupt();
    }
    if (BoardDue) BoardService();
    pp = p = nextstmt;
    if (p[0] == 0 && p[1] == 0) return;
  }
}

void execute_one_command(char *p) {
  inside_then_else = 1;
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
  ExecuteProgram();
}

static void RunStartupFile(void) {
  // AUTORUN.BAS, or the program named on the PC's command line in its place
  char name[16];
  snprintf(name, sizeof(name), "%s", StartupFileName());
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
  OVPrintString(getCstring(PromptString));
  ClearTempStringSpace();
  CurrentLineNbr = 0;
  OVgetline(0, inpbuf);
  if (inpbuf[0] == 0) return;
  if (!checkstring(inpbuf, "EDIT")) strcpy(lastcmd, inpbuf);
  EnterLine();
}

// A stop inside a line typed at the prompt leaves nothing to resume: that
// line's buffer is about to be overwritten by the next one.
static bool InTypedLine(const char *p) { return p >= tknbuf && p < tknbuf + STRINGSIZE; }

void OVBasicStart(void) {
  // What the C start-up code gives these at every reset.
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
