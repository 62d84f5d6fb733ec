// The tokeniser and program memory: a typed line becomes keyword bytes once,
// and numbered lines are kept in line-number order in one fixed block.
// Module: OVBasic.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include "Ondravel.h"
#include "Hal.h"

char *const pmemory = (char *)DataRAM + RAM_PMEMORY_OFFSET;
int psize;


// First row of a table that matches the text at p, or -1.
static int MatchCommand(const char *p) {
  int c = toupper((unsigned char)*p);
  for (int i = 0; i < CommandTableSize - 1; i++) {
    const char *name = commandtbl[i].name;
    if ((unsigned char)name[0] != c) continue;
    size_t len = strlen(name);
    if (strncasecmp(p, name, len) != 0) continue;
    if (name[len - 1] != '(' && IsNameChar(p[len])) continue;
    const char *q = p + len;
    while (*q == ' ') q++;
    if (*q == '=' && !(commandtbl[i].type & KW_FUNCTION) && i != C_REM) continue;
    return i;
  }
  return -1;
}

static int MatchToken(const char *p) {
  int c = toupper((unsigned char)*p);
  for (int i = 0; i < TokenTableSize - 1; i++) {
    const char *name = tokentbl[i].name;
    if ((unsigned char)name[0] != c) continue;
    size_t len = strlen(name);
    if (strncasecmp(p, name, len) != 0) continue;
    if (IsAlpha(name[0]) && !(tokentbl[i].type & KW_FUNCTION) &&
        IsNameChar(p[len]))
      continue;
    return i;
  }
  return -1;
}

void tokenise(void) {
  for (char *q = inpbuf; *q; q++) {
    unsigned char c = (unsigned char)*q & 0x7F;
    *q = (c < 0x20 || c == 0x7F) ? ' ' : (char)c;
  }
  tknbuf[0] = 0;
  if (inpbuf[0] == 0) return;

  // Inserted LET tokens and a closing quote can make the tokenised form
  // longer than its source, so build it where it cannot overflow.
  char out[STRINGSIZE * 3];
  char *op = out;
  char *p = inpbuf;
  while (*p == ' ') p++;
  char *end;
  long nbr = strtol(p, &end, 10);
  char *body = out;
  if (nbr != 0) {
    if (nbr > 65000 || nbr < 0) error("Invalid line number");
    *op++ = 1;
    *op++ = (char)(nbr >> 8);
    *op++ = (char)(nbr & 0xFF);
    body = op;
    p = end;   // the spaces after the number are the line's own: they list as typed
  }
  if (*p == ':') p++;

  bool firstnonwhite = true, emptyline = true;
  while (*p) {
    unsigned char c = (unsigned char)*p;
    if (c == ' ') {
      *op++ = *p++;
      continue;
    }
    emptyline = false;
    if (c == '"') {
      *op++ = *p++;
      while (*p && *p != '"') *op++ = *p++;
      *op++ = '"';
      if (*p == '"') p++;
    } else if (c == '\'') {
      while (*p) *op++ = *p++;
    } else if (c == ':') {
      *op++ = 0;
      p++;
      firstnonwhite = true;
    } else if (IsDigit((char)c) || c == '.') {
      for (const char *e = NumberRunEnd(p); p < e;) *op++ = *p++;
      firstnonwhite = false;
    } else {
      int row = firstnonwhite ? MatchCommand(p) : MatchToken(p);
      if (row >= 0) {
        const s_tokentbl &kw = firstnonwhite ? commandtbl[row] : tokentbl[row];
        *op++ = TKN(row);
        p += strlen(kw.name);
        if (firstnonwhite) {
          firstnonwhite = false;
          if (row == C_REM)
            while (*p) *op++ = *p++;
        } else {
          firstnonwhite = (row == T_THEN || row == T_ELSE);
        }
      } else if (IsNameStart((char)c)) {
        if (firstnonwhite) *op++ = TKN(C_LET);
        while (IsNameChar(*p)) *op++ = *p++;
        firstnonwhite = false;
      } else {
        *op++ = *p++;
        firstnonwhite = false;
      }
    }
  }
  if (emptyline) op = body;
  size_t len = (size_t)(op - out);
  if (len + 3 > TKNBUF_SIZE) error("Line is too long");
  memcpy(tknbuf, out, len);
  memset(tknbuf + len, 0, 3);
  ProgramChanged();   // the typed line's text is new: forget what was cached about the old one
}

int GetLineLength(char *p) {
  int i = 3;
  while (!(p[i] == 0 && (p[i + 1] == 0 || p[i + 1] == 1))) i++;
  return i;
}


static void EndProgram(void) { memset(pmemory + psize, 0, 4); }

void AddProgramLine(void) {
  pp = pmemory;
  if (tknbuf[0] != 1) return;
  int nbr = LineNumber(tknbuf);
  int len = 0;
  if (tknbuf[3] != 0) {
    len = 3;
    while (!(tknbuf[len] == 0 && tknbuf[len + 1] == 0)) len++;
    len++;
  }

  // Program memory is in data RAM, where POKE can reach it: the walk and the
  // moves never go past psize whatever the bytes say.
  char *end = pmemory + psize;
  char *at = pmemory + 1;
  while (at < end && *at == 1 && LineNumber(at) < nbr) at += GetLineLength(at) + 1;
  if (at > end) at = end;
  if (at < end && *at == 1 && LineNumber(at) == nbr) {
    int old = GetLineLength(at) + 1;
    if (at + old > end) old = (int)(end - at);
    memmove(at, at + old, (size_t)(end - (at + old)));
    psize -= old;
  }
  if (len == 0) {
    EndProgram();
    ProgramChanged();
    return;
  }
  if (psize + len + 4 >= PROG_SIZE) {
    EndProgram();
    ProgramChanged();
    error("Out of program memory");
  }
  memmove(at + len, at, (size_t)(pmemory + psize - at));
  memcpy(at, tknbuf, (size_t)len);
  psize += len;
  EndProgram();
  ProgramChanged();
}

char *findline(int nbr, int mustfind) {
  char *p = pmemory;
  int found = 65001;
  for (;;) {
    if (p[0] == 0 && p[1] == 0) break;
    if (p[0] == 1) {
      int n = LineNumber(p);
      if (n >= nbr) {
        found = n;
        break;
      }
      p += GetLineLength(p);   // now at the line's final terminator
      continue;
    }
    p++;
  }
  if (mustfind && found != nbr) error("Invalid line number");
  return p;
}

void clearprog(void) {
  pmemory[0] = 0;
  psize = 1;
  EndProgram();
  ProgramChanged();
  clearvars();
  clearstack();
}
