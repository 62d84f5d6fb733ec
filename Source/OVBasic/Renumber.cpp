// RENUMBER: new line numbers in steps, and every line-number reference of
// GOTO, GOSUB, ON, IF ... THEN/ELSE, SETPIN and SETTICK rewritten to match.
// A checking pass that changes nothing finds every problem first, so a
// cancelled RENUMBER leaves the program exactly as it was.
// Module: commands.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Ondravel.h"

#define MAXLINENBR 65000


// The rebuilt line with its terminator, bounded so that it and the two zeros
// after it fit tknbuf: every line the tokeniser stores.
struct NewLine {
  char b[TKNBUF_SIZE - 2];
  int n;
  int line;
  void put(char c) {
    if (n >= TKNBUF_SIZE - 2) {
      CurrentLineNbr = line;
      error("Line is too long");
    }
    b[n++] = c;
  }
};

// Copies the keyword token or comma in front of a number, the spaces, and the
// number itself as its new value.
static void GetNewNumber(NewLine *t, char **pp, int currentline, int first, int incr, int start) {
  char *p = *pp;
  if (!isdigit((unsigned char)*p)) t->put(*p++);
  while (*p == ' ') t->put(*p++);
  long nbr = 0;
  while (isdigit((unsigned char)*p)) {
    if (nbr <= MAXLINENBR) nbr = nbr * 10 + (*p - '0');
    p++;
  }
  if (nbr <= 0 || nbr > MAXLINENBR) {
    CurrentLineNbr = currentline;
    error("Invalid line number. Cancelling RENUMBER");
  }
  long value = nbr;
  if (nbr >= start) {
    value = first;
    char *q = pmemory + 1;
    for (;;) {
      if (*q != 1) {
        CurrentLineNbr = currentline;
        error("Line number does not exist. Cancelling RENUMBER");
      }
      int n = LineNumber(q);
      if (n == nbr) break;
      if (n >= start) value += incr;
      q += GetLineLength(q) + 1;
    }
  }
  char num[16];
  snprintf(num, sizeof num, "%ld", value);
  for (char *s = num; *s; s++) t->put(*s);
  *pp = p;
}

// Copies up to the end of the statement (its zero byte stays in place).
static void CopyRest(NewLine *t, char **pp) {
  while (**pp) t->put(*(*pp)++);
}

// One pass over the program; the rewriting pass stores the rebuilt lines
// and numbers the headers.
static void RenumberPass(bool rewrite, int first, int incr, int start, int *lines, int *refs) {
  *lines = *refs = 0;
  int size = psize;   // what psize becomes as the rebuilt lines are stored
  char *p = pmemory + 1;
  while (*p) {
    if (*p != 1) error("Corrupt program memory. Cancelling RENUMBER");
    char *linestart = p;
    NewLine t;
    t.n = 0;
    t.line = LineNumber(p);
    int found = 0;
    for (int i = 0; i < 3; i++) t.put(*p++);
    for (;;) {   // one statement
      while (*p == ' ') t.put(*p++);
      char c = *p;
      if (c == TKN(C_GOTO) || c == TKN(C_GOSUB)) {
        GetNewNumber(&t, &p, t.line, first, incr, start);
        found++;
      } else if (c == TKN(C_ON)) {
        t.put(*p++);
        while (*p && *p != TKN(T_GOTO) && *p != TKN(T_GOSUB)) t.put(*p++);
        if (*p == 0) {
          CurrentLineNbr = t.line;
          error("Invalid syntax. Cancelling RENUMBER");
        }
        for (;;) {
          GetNewNumber(&t, &p, t.line, first, incr, start);
          found++;
          while (*p && *p != ',' && *p != '\'') t.put(*p++);
          if (*p != ',') break;
        }
      } else if (c == TKN(C_IF)) {
        t.put(*p++);
        while (*p) {
          char k = *p;
          if (k != TKN(T_THEN) && k != TKN(T_ELSE) && k != TKN(T_GOTO)) {
            t.put(*p++);
            continue;
          }
          t.put(*p++);
          while (*p == ' ') t.put(*p++);
          if (isdigit((unsigned char)*p)) {
            GetNewNumber(&t, &p, t.line, first, incr, start);
            found++;
          } else if (k != TKN(T_GOTO) && (unsigned char)*p >= 0x80) {
            // A statement follows THEN or ELSE: its command byte shares the
            // range of the keyword tokens and is not one of them.
            if (*p == TKN(C_GOTO) || *p == TKN(C_GOSUB)) {
              GetNewNumber(&t, &p, t.line, first, incr, start);
              found++;
            } else {
              t.put(*p++);
            }
          }
        }
      } else if (c == TKN(C_SETPIN) || c == TKN(C_SETTICK)) {
        int commas = c == TKN(C_SETPIN) ? 2 : 1;
        t.put(*p++);
        while (*p && (*p != ',' || --commas > 0)) t.put(*p++);
        if (*p == ',' && strtol(p + 1, nullptr, 10) != 0) {
          GetNewNumber(&t, &p, t.line, first, incr, start);
          found++;
        }
      }
      CopyRest(&t, &p);
      // At the statement's zero byte: the line ends before a header or the end mark.
      if (p[1] == 0 || p[1] == 1) break;
      t.put(*p++);
    }
    p++;   // past the line's last terminator
    t.put(0);
    int oldlen = (int)(p - linestart);
    int newlen = t.n;
    *refs += found;
    if (found) {
      size += newlen - oldlen;
      if (size + 4 >= PROG_SIZE) {
        CurrentLineNbr = t.line;
        error("Out of program memory");
      }
      if (rewrite) {
        long offset = linestart - pmemory;
        memcpy(tknbuf, t.b, (size_t)newlen);
        memset(tknbuf + newlen, 0, 2);
        AddProgramLine();
        p = pmemory + offset + newlen;
      }
    }
  }

  long nbr = first;
  for (char *q = pmemory + 1; *q == 1; q += GetLineLength(q) + 1) {
    if (LineNumber(q) < start) continue;
    if (nbr > MAXLINENBR) {
      snprintf(tknbuf, STRINGSIZE, "Maximum line number is %d. Cancelling RENUMBER", MAXLINENBR);
      error(tknbuf);
    }
    if (rewrite) {
      q[1] = (char)(nbr >> 8);
      q[2] = (char)nbr;
    }
    (*lines)++;
    nbr += incr;
  }
}

// Every line a header and a run of statements ending just before the next
// header, the last one exactly at psize: then every scan below meets its zero.
// (POKE can reach program memory.)
static bool ProgramIsWellFormed(void) {
  char *p = pmemory + 1, *end = pmemory + psize;
  while (p < end) {
    if (*p != 1 || p + 4 > end || p[3] == 0) return false;
    for (p += 3;; p++) {
      if (p >= end) return false;
      if (*p != 0) continue;
      if (p + 1 == end || p[1] == 1) break;
      if (p[1] == 0) return false;   // an end mark inside the program
    }
    p++;
  }
  return p == end && pmemory[psize] == 0;
}

void cmd_renumber(void) {
  if (pmemory[1] != 1) error("No program to renumber");
  getargs(&cmdline, 5, ",");
  if (argc && argc % 2 == 0) error("Invalid syntax");
  auto arg = [&](int i, int dflt) { return i < argc && argv[i][0] != ',' ? getinteger(argv[i]) : dflt; };
  int first = arg(0, 10), incr = arg(2, 10), start = arg(4, 1);
  if (first < 1 || incr < 1 || start < 1) error("Invalid argument");
  if (first < start) error("Cannot make the first line less than the start line");
  if (!ProgramIsWellFormed()) error("Corrupt program memory. Cancelling RENUMBER");
  int saveline = CurrentLineNbr;
  int lines, refs;
  RenumberPass(false, first, incr, start, &lines, &refs);
  RenumberPass(true, first, incr, start, &lines, &refs);
  ProgramChanged();   // the headers changed in place
  CurrentLineNbr = saveline;
  char msg[80];
  snprintf(msg, sizeof msg, "Renumbered %d lines and %d references\r\n", lines, refs);
  OVPrintString(msg);
  longjmp_mark();
}
