// The data and console statements: WRITE, INPUT, LINE INPUT, READ, RESTORE,
// DIM, ERASE, OPTION, TRON, TROFF, CLEAR, NEW, CONTINUE, ERROR and MEMORY.
// Module: commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Ondravel.h"
#include "External.h"
#include "MemoArgs.h"
#include "ProgramScan.h"
#include "StringCopy.h"

static bool IsDelim(const char *arg) { return (*arg == ',' || *arg == ';') && arg[1] == 0; }

// A value into a string variable: text of at most 255 characters, as typed.
static void StoreString(char *var, const char *text, size_t n) {
  if (n > 255) n = 255;
  CopyBytes(var + 1, text, n);
  *var = (char)n;
}

// ---- WRITE -------------------------------------------------------------------------

void cmd_write(void) {
  getargs(&cmdline, 99, ",");
  int i;
  int fnbr = LeadingFileNumber(argv, argc, &i);
  for (; i < argc; i++) {
    if (*argv[i] == ',' && argv[i][1] == 0) {
      OVfputc(',', fnbr);
      continue;
    }
    float f;
    char *s;
    int t = 0;
    evaluate(argv[i], &f, &s, &t);
    if (t == KW_STRING) {
      OVfputc('"', fnbr);
      OVfputs(s, fnbr);
      OVfputc('"', fnbr);
    } else {
      char buf[32];
      NumberText(buf, sizeof(buf), "%g", f);
      for (char *p = buf; *p; p++) OVfputc(*p, fnbr);
    }
  }
  OVfputc('\r', fnbr);
  OVfputc('\n', fnbr);
}

// ---- INPUT, LINE INPUT -------------------------------------------------------------------

void cmd_input(void) {
  getargs(&cmdline, 99, ",;");
  int fnbr = 0, i = 0;
  bool ask = true;
  if (argc >= 3) {
    if (*argv[0] == '#') {
      fnbr = getinteger(argv[0] + 1);
      ask = false;
      i = 2;
    } else if (*argv[0] == '"' && IsDelim(argv[1])) {
      int n = (int)strlen(argv[0]);
      for (int k = 1; k < n - 1; k++) OVputchar(argv[0][k]);
      ask = *argv[1] == ';';
      i = 2;
    }
  }
  if (ask) OVPrintString("? ");
  if (i >= argc) error("Invalid syntax");

  OVgetline(fnbr, inpbuf);
  char *ip = inpbuf;
  for (; i < argc; i++) {
    if (IsDelim(argv[i])) continue;
    if (*ip == 0) break;
    while (*ip == ' ') ip++;
    const char *text = ip;
    size_t n;
    if (*ip == '"') {
      text = ++ip;
      while (*ip && *ip != '"') ip++;
      n = (size_t)(ip - text);
      while (*ip && *ip != ',') ip++;
    } else {
      while (*ip && *ip != ',') ip++;
      n = (size_t)(ip - text);
      while (n > 0 && text[n - 1] == ' ') n--;
    }
    char *var = (char *)findvar(argv[i], V_FIND);
    if (vartype(argv[i]) == 2) {
      StoreString(var, text, n);
    } else {
      char num[STRINGSIZE];
      memcpy(num, text, n);
      num[n] = 0;
      *(float *)var = (float)strtod(num, nullptr);
    }
    if (*ip == ',') ip++;
  }
}

// The items are split once per statement and read where they stand in the
// program, so that the file number and the variable are found from their
// memos: a file read is a loop of this statement.
void cmd_lineinput(void) {
  ArgList own;
  const ArgList &a = SplitArgs(cmdline, 3, ",;", own);
  int argc = a.argc;
  char *argv[3];
  for (int i = 0; i < argc; i++) argv[i] = a.raw[i];
  if (argc > 0 && (*a.argv[0] | 0x20) == 'i' && strncasecmp(a.argv[0], "INPUT", 5) == 0) {
    argv[0] = a.argv[0] + 5;
    while (*argv[0] == ' ') argv[0]++;
  }
  if (argc == 0 || argc == 2) error("Invalid syntax");
  int fnbr = 0;
  if (argc == 3) {
    if (*argv[0] == '#' && *a.argv[1] == ',') {
      fnbr = getinteger(argv[0] + 1);
    } else {
      if (!IsDelim(a.argv[1])) error("Invalid syntax");
      OVPrintString(getCstring(argv[0]));
    }
  }
  char *name = argv[argc - 1];
  if (vartype(name) != 2) error("String variable required");
  char *var = (char *)findvar(name, V_FIND);
  StoreString(var, inpbuf, (size_t)OVgetline(fnbr, inpbuf));
}

// ---- READ, RESTORE ------------------------------------------------------------------------

// Where the last READ left off: the DATA statement it took from, with the
// count of items before it. A later READ starts there when the program is
// unchanged and NextData has not gone back past it, as the walk from the
// start would reach the same statement with the same count.
static struct {
  Stamp made;   // ON_PROGRAM
  char *from;   // the position the walk finds that statement from
  int counted, line;
} ReadMark;

void cmd_read(void) {
  ArgList own;
  const ArgList &a = SplitArgs(cmdline, 99, ",", own);
  if (a.argc == 0) error("No variables to read");
  for (int i = 1; i < a.argc; i += 2)
    if (*a.argv[i] != ',') error("Expected a comma");
  void *vars[50];
  bool isstr[50];
  int nvars = 0;
  for (int i = 0; i < a.argc; i += 2) {
    vars[nvars] = findvar(a.raw[i], V_FIND);
    isstr[nvars++] = vartype(a.raw[i]) == 2;
  }

  int done = 0, counted = 0, line = 0;
  char *p = pmemory;
  if (ReadMark.from && Fresh(ReadMark.made, ON_PROGRAM) && NextData >= ReadMark.counted) {
    p = ReadMark.from;
    counted = ReadMark.counted;
    line = ReadMark.line;
  }
  while (done < nvars) {
    char *from = p;
    int fromline = line;
    char *s = NextStatement(p, &line);
    if (s == nullptr) error("No more DATA to read");
    p = StatementEnd(s);
    if (*s != TKN(C_DATA)) continue;

    ArgList downs;
    const ArgList &d = SplitArgs(StatementArgs(s), 99, ",", downs);
    int dc = d.argc;
    int items = dc / 2 + 1;
    if (NextData >= counted + items) {
      counted += items;
      continue;
    }
    ReadMark = {Generations, from, counted, fromline};
    for (int k = NextData - counted; k < items && done < nvars; k++) {
      char *item = 2 * k < dc ? d.raw[2 * k] : (char *)"";
      int saved = CurrentLineNbr;
      CurrentLineNbr = line;
      if (isstr[done]) {
        const char *t = 2 * k < dc ? d.argv[2 * k] : "";
        size_t n;
        if (*t == '"') {
          t++;
          const char *q = strchr(t, '"');
          n = q ? (size_t)(q - t) : strlen(t);
        } else {
          n = strlen(t);
        }
        StoreString((char *)vars[done], t, n);
      } else {
        *(float *)vars[done] = getnumber(item);
      }
      CurrentLineNbr = saved;
      done++;
      NextData++;
      if (k + 1 < items && 2 * k + 1 < dc && *d.argv[2 * k + 1] != ',') error("Expected a comma");
    }
    counted += items;
  }
}

void cmd_restore(void) {
  checkend(cmdline);
  NextData = 0;
}

// ---- DIM, ERASE ------------------------------------------------------------------------------

void cmd_dim(void) {
  getargs(&cmdline, 99, ",");
  if ((argc & 1) == 0) error("Invalid syntax");
  for (int i = 0; i < argc; i += 2) findvar(argv[i], V_FIND | V_DIM_VAR);
  DimUsed = 1;
}

void cmd_erase(void) {
  getargs(&cmdline, 99, ",");
  if ((argc & 1) == 0) error("Invalid syntax");
  for (int i = 0; i < argc; i += 2) {
    char name[MAXVARLEN + 2];
    size_t n = strlen(argv[i]);
    int found = -1;
    if (n <= MAXVARLEN) {
      memcpy(name, argv[i], n);
      strcpy(name + n, "(");
      for (int v = 0; v < varcnt && found < 0; v++)
        if (vartbl[v].dims[0] != 0 && strcasecmp(vartbl[v].name, name) == 0) found = v;
    }
    if (found < 0) error("Cannot find variable");

    HeapUsed -= (int)ArrayBytes(vartbl[found]);
    EraseVariables(found, 1);
  }
}

// ---- OPTION ------------------------------------------------------------------------------------

void cmd_option(void) {
  char *p;
  if ((p = checkstring(cmdline, "BASE")) != nullptr) {
    if (DimUsed) error("OPTION BASE must preceed DIM");
    int n = getinteger(p);
    if (n < 0 || n > 1) error("Number out of range");
    OptionBase = n;
  } else if ((p = checkstring(cmdline, "ERROR")) != nullptr) {
    if (checkstring(p, "CONTINUE")) OptionErrorAbort = 0;
    else if (checkstring(p, "ABORT")) OptionErrorAbort = 1;
    else error("OPTION ERROR must be CONTINUE or ABORT");
  } else if ((p = checkstring(cmdline, "PROMPT")) != nullptr) {
    while (*p == ' ') p++;
    if (strlen(p) >= sizeof(PromptString)) error("Prompt string is too long");
    getstring(p);
    strcpy(PromptString, p);
  } else {
    error("Unrecognised option");
  }
}

// ---- TRON, TROFF, CLEAR, NEW, CONTINUE, ERROR, MEMORY --------------------------------------------

void cmd_tron(void) {
  checkend(cmdline);
  TraceOn = 1;
}

void cmd_troff(void) {
  checkend(cmdline);
  TraceOn = 0;
}

void cmd_clear(void) {
  checkend(cmdline);
  clearvars();
}

void cmd_new(void) {
  ClearExternalIO();
  checkend(cmdline);
  clearstack();
  clearvars();
  clearprog();
  longjmp_mark();
}

// The prompt loop leaves no continue point when the stop was in a line typed
// at the prompt, so CONTINUE never resumes inside a stale line buffer.
void cmd_continue(void) {
  if (CurrentLineNbr != 0) error("Statement can only be run from the command prompt");
  if (ContinuePoint == nullptr) error("Cannot continue, program changed");
  checkend(cmdline);
  nextstmt = ContinuePoint;
  CurrentLineNbr = LineOfPosition(ContinuePoint);
}

void cmd_error(void) {
  if (*cmdline == 0 || *cmdline == '\'') error("");
  error(getCstring(cmdline));
}

void cmd_memory(void) {
  checkend(cmdline);
  if (HeapUsed < 0) HeapUsed = 0;
  snprintf(inpbuf, STRINGSIZE, "%5dkB (%2d%%) Program memory used\r\n", (psize + 512) / 1024, psize * 100 / PROG_SIZE);
  OVPrintString(inpbuf);
  snprintf(inpbuf, STRINGSIZE, "%5dkB (%2d%%) Variable memory used\r\n", (varcnt * 56 + 512) / 1024,
           varcnt * 100 / MAXVARS);
  OVPrintString(inpbuf);
  snprintf(inpbuf, STRINGSIZE, "%5dkB (%2d%%) Array and string memory used\r\n", (HeapUsed + 512) / 1024,
           HeapUsed / 420);
  OVPrintString(inpbuf);
}
