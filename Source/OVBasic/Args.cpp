// Splitting a statement's argument text into items, delimiters standing as
// items of their own, and the small scanners every handler shares.
// Module: OVBasic.
#include <cctype>
#include <cstring>
#include "OVBasic.h"


// p must stand just past the opening bracket, hence the starting depth of 1. A function token
// counts as an opening bracket too.
char *getclosebracket(char *p) {
  int depth = 1;
  for (;; p++) {
    unsigned char c = (unsigned char)*p;
    if (c == 0) error("Expected closing bracket");
    if (c == ')' && --depth == 0) return p;
    if (c == '(' || IsFunctionTkn((char)c)) depth++;
  }
}

// Items are zero-terminated copies in argbuf, with argv pointing into it, so argbuf must outlive
// argv. With delimiter ",", the text 1, 2 gives argc 3: "1", "," and "2". *p itself is not
// advanced.
void makeargs(char **p, int maxargs, char *argbuf, char **argv, int *argc, const char *delim) {
  const unsigned char tthen = (unsigned char)TKN(T_THEN), telse = (unsigned char)TKN(T_ELSE);
  char *tp = *p;
  char *op = argbuf;
  *argc = 0;
  while (*tp == ' ') tp++;
  if (*tp == 0) {
    *op = 0;
    return;
  }
  // Delimiter sets are one to three characters: compare them directly.
  size_t nd = 0;
  while (delim[nd]) nd++;
  char d0 = nd > 0 ? delim[0] : 0, d1 = nd > 1 ? delim[1] : d0, d2 = nd > 2 ? delim[2] : d0;
  auto isdelim = [&](char ch) { return ch == d0 || ch == d1 || ch == d2 || (nd > 3 && strchr(delim + 3, ch)); };
  bool initem = false, expectcmd = false;
  while (*tp) {
    unsigned char c = (unsigned char)*tp;
    if (c == '\'') break;
    // Matters when THEN or ELSE is a delimiter: the byte after it is then copied singly, even if
    // it tests as a function token.
    if (c == tthen || c == telse) expectcmd = true;
    if (c && nd && isdelim((char)c)) {
      if (initem) *op++ = 0;
      if (*argc >= maxargs) error("Invalid syntax");
      argv[(*argc)++] = op;
      *op++ = (char)c;
      *op++ = 0;
      initem = false;
      tp++;
      continue;
    }
    if (c == ' ') {
      tp++;
      continue;
    }
    if (!initem) {
      if (*argc >= maxargs) error("Invalid syntax");
      argv[(*argc)++] = op;
      initem = true;
    }
    if (c == '(' || (IsFunctionTkn((char)c) && !expectcmd)) {
      // Copied whole, so spaces and delimiters inside brackets do not split: A(1, 2),B gives three
      // items.
      char *close = getclosebracket(tp + 1);
      while (tp <= close) *op++ = *tp++;
    } else if (c == '"') {
      *op++ = *tp++;
      while (*tp != '"') {
        if (*tp == 0) error("Invalid syntax");
        *op++ = *tp++;
      }
      *op++ = *tp++;
    } else {
      *op++ = *tp++;
      expectcmd = false;
    }
  }
  if (initem) *op++ = 0;
  *op = 0;
}

void checkend(char *p) {
  while (*p == ' ') p++;
  if (*p == 0 || *p == '\'') return;
  error("Unexpected text");
}

// tkn must be upper case, since only the text is folded. A following letter rejects the match, a
// digit does not: "ON" matches on5 but not one.
char *checkstring(char *p, const char *tkn) {
  while (*p == ' ') p++;
  size_t n = strlen(tkn);
  for (size_t i = 0; i < n; i++)
    if (toupper((unsigned char)p[i]) != (unsigned char)tkn[i]) return nullptr;
  if (isalpha((unsigned char)p[n])) return nullptr;
  return p + n;
}

void makeupper(char *s) {
  // The cast keeps bytes above 127 within toupper's valid range.
  for (; *s; s++) *s = (char)toupper((unsigned char)*s);
}
