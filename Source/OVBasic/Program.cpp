// The program as text: listing stored lines (llist, flist, LIST), running
// (RUN), storing and reading program files (SAVE, LOAD, MERGE, mergefile)
// and cutting ranges of lines (DELETE). A program file is exactly what LIST
// shows, one line per text line ended by CR LF.
// Module: commands.
#include <cctype>
#include <cstdio>
#include <cstring>
#include "Ondravel.h"
#include "External.h"
#include "Hal.h"

#define LAST_LINE 65001   // beyond the last line


// Set by llist when a line's text did not fit its buffer and was cut short.
static bool ListTruncated;

// Writes the text of the line whose header is at p into b (at most
// STRINGSIZE - 1 characters and a zero) and returns the next line's header
// or the end of the program.
char *llist(char *b, char *p) {
  // POKE can reach program memory: whatever its bytes, the walk stops at psize.
  const char *limit = p >= pmemory && p < pmemory + PROG_SIZE ? pmemory + psize : nullptr;
  int n = 0;
  ListTruncated = false;
  auto put = [&](const char *s) {
    for (; *s; s++) {
      if (n >= STRINGSIZE - 1) { ListTruncated = true; return; }
      b[n++] = *s;
    }
  };
  bool cmdpos = true;
  if (*p == 1) {
    char num[8];
    snprintf(num, sizeof num, "%d", LineNumber(p));
    put(num);
    p += 3;
    if (*p != ' ') put(" ");
  }
  for (;;) {
    if (limit && p >= limit) {
      p = (char *)limit;
      break;
    }
    unsigned char c = (unsigned char)*p;
    if (c == 0) {
      if (p[1] == 0 || p[1] == 1) { p++; break; }
      put(":");
      cmdpos = true;
      p++;
      continue;
    }
    if (c >= 0x80) {
      int idx = c - 0x80;
      if (cmdpos) {
        // LET lists as nothing; the spaces around it stay, as typed
        if (idx != C_LET && idx < CommandTableSize - 1) put(commandtbl[idx].name);
        cmdpos = false;
      } else {
        if (idx < TokenTableSize - 1) put(tokentbl[idx].name);
        cmdpos = idx == T_THEN || idx == T_ELSE;
      }
    } else {
      char s[2] = {(char)c, 0};
      put(s);
      if (c != ' ') cmdpos = false;
    }
    p++;
  }
  b[n] = 0;
  return p;
}

// The board gets its turn while the console has nothing; it is told when
// any key will do, so that a script typed from the PC is not asked for one.
static int KeyWait(bool anyKey) {
  int c;
  while ((c = OVInkey()) == -1) {
    if (anyKey) BoardAnyKeyWait();
    else BoardKeyWait();
    BoardIdle();
  }
  return c;
}

int WaitForKey(void) { return KeyWait(false); }

void PressAnyKey(void) {
  OVPrintString("PRESS ANY KEY ...");
  KeyWait(true);
  OVPrintString("\r                 \r");
}

void flist(int fnbr, int fromnbr, int tonbr) {
  char b[STRINGSIZE + 1];
  int page = VRes <= 300 ? 17 : 35;
  int count = 0;
  char *p = findline(fromnbr, fromnbr == tonbr);
  auto another = [&] { return p < pmemory + psize && *p == 1; };
  auto more = [&] { return another() && LineNumber(p) <= tonbr; };
  while (more()) {
    p = llist(b + 1, p);
    // A file must hold every character or it would not load back as it was.
    if (ListTruncated && fnbr != 0) error("Line is too long");
    b[0] = (char)strlen(b + 1);
    OVfputs(b, fnbr);
    OVfputc('\r', fnbr);
    OVfputc('\n', fnbr);
    // a full page pauses unless the program (not the range) ends with it
    if (fnbr == 0 && ++count >= page && another()) {
      PressAnyKey();
      count = 0;
    }
  }
  if (fnbr != 0) OVfclose(fnbr);
}

// LIST, DELETE: the range forms n, n-, -n and a-b, split at the "-" token.
struct LineRange {
  int from, to;
  bool single, open_from, open_to;   // n; -b; a-
};

static LineRange GetRange(char *text, bool empty_ok) {
  char delim[2] = {TKN(T_SUB), 0};
  getargs(&text, 4, delim);
  LineRange r = {1, LAST_LINE, false, false, false};
  auto dash = [&](int i) { return argv[i][0] == delim[0] && argv[i][1] == 0; };
  bool d0 = argc > 0 && dash(0);
  if (argc == 0) {
    if (!empty_ok) error("Invalid syntax");
  } else if (argc == 1 && !d0) {
    r.from = r.to = getinteger(argv[0]);
    r.single = true;
  } else if (argc == 2 && d0) {
    r.to = getinteger(argv[1]);
    r.open_from = true;
  } else if (argc == 2 && dash(1)) {
    r.from = getinteger(argv[0]);
    r.open_to = true;
  } else if (argc == 3 && !d0 && dash(1)) {
    r.from = getinteger(argv[0]);
    r.to = getinteger(argv[2]);
  } else {
    error("Invalid syntax");
  }
  return r;
}

void cmd_list(void) {
  LineRange r = GetRange(cmdline, true);
  flist(0, r.from, r.to);
}

// Adds the default extension to a name without a dot; dest holds STRINGSIZE + 5.
static void WithExtension(char *dest, const char *s) {
  snprintf(dest, STRINGSIZE + 5, "%s%s", s, strchr(s, '.') ? "" : ".BAS");
}

static void ProgramFileName(char *dest, char *expr) { WithExtension(dest, getCstring(expr)); }

void cmd_save(void) {
  char name[STRINGSIZE + 5];
  ProgramFileName(name, cmdline);
  CloseAllFiles();
  OVfopen(name, "w", 1);
  if (OVFilePtr[0] == nullptr) return;   // OPTION ERROR CONTINUE: OV.ERRNO tells
  flist(1, 1, LAST_LINE);
}

void mergefile(char *fname) {
  char name[STRINGSIZE + 5];
  WithExtension(name, fname);
  CloseAllFiles();
  OVfopen(name, "r", 1);
  if (OVFilePtr[0] == nullptr) return;
  int n = 0;
  auto store = [&](char c) {
    if (n >= STRINGSIZE - 1) error("Line is too long");
    inpbuf[n++] = c;
  };
  bool more = true;
  while (more) {
    more = !OVfeof(1);
    int c = more ? OVfgetc(1) : '\n';
    if (c == '\r' || c == '\n') {
      inpbuf[n] = 0;
      if (n > 0) {
        tokenise();
        if (tknbuf[0] == 1) AddProgramLine();
      }
      n = 0;
    } else if (c == '\t') {
      do store(' ');
      while (n % 8);
    } else if (isprint(c)) {
      store((char)c);
    }
  }
  OVfclose(1);
}

// Opens and closes a program file: true when it can be read.
static bool ProgramFileOpens(char *name) {
  CloseAllFiles();
  OVfopen(name, "r", 1);
  if (OVFilePtr[0] == nullptr) return false;
  OVfclose(1);
  return true;
}

void cmd_load(void) {
  char name[STRINGSIZE + 5];
  ProgramFileName(name, cmdline);
  // A name that does not open leaves the program in memory alone.
  if (!ProgramFileOpens(name)) return;
  ClearExternalIO();
  clearvars();
  clearstack();
  clearprog();
  mergefile(name);
  longjmp_mark();
}

void cmd_merge(void) {
  char name[STRINGSIZE + 5];
  char *s = getCstring(cmdline);
  snprintf(name, sizeof name, "%s", s);
  clearvars();
  clearstack();
  mergefile(name);
  longjmp_mark();
}

void cmd_run(void) {
  char *p = cmdline;
  while (*p == ' ') p++;
  char *start = pmemory;
  if (isdigit((unsigned char)*p)) {
    start = findline(getinteger(p), 1);
  } else if (*p && *p != '\'') {
    char name[STRINGSIZE + 5];
    ProgramFileName(name, p);
    // The name buffer of a RUN holds 13 characters: an 8.3 name fits.
    if (strlen(name) > 13) {
      ErrorThrow(5);
      return;
    }
    if (!ProgramFileOpens(name)) return;
    clearprog();
    mergefile(name);
  }
  ClearExternalIO();
  clearvars();
  clearstack();
  nextstmt = start;
}

// Just after the final terminator of the line at p, never beyond psize.
static char *LineEnd(char *p) {
  char *end = pmemory + psize;
  for (p += 3; p < end; p++)
    if (p[0] == 0 && (p + 1 >= end || p[1] == 0 || p[1] == 1)) return p + 1;
  return end;
}

// DELETE: the range must name existing lines; the text after it moves down.
void cmd_delete(void) {
  LineRange r = GetRange(cmdline, false);
  char *from, *to;
  if (r.single) {
    from = findline(r.from, 1);
    to = from;
  } else {
    from = r.open_from ? findline(1, 0) : findline(r.from, 1);
    to = r.open_to ? nullptr : findline(r.to, 1);
  }
  char *end;   // just after the last line of the range
  if (to == nullptr) {
    end = pmemory + psize;
  } else {
    end = LineEnd(to);
  }
  if (from < pmemory + psize && *from == 1 && end > from) {
    int len = (int)(end - from);
    memmove(from, end, (size_t)(pmemory + psize - end));
    psize -= len;
    memset(pmemory + psize, 0, 4);
    ProgramChanged();
  }
  longjmp_mark();
}
