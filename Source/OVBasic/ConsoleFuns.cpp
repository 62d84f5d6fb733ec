// The small console keywords: INKEY$, POS, TAB( and COPYRIGHT.
// Module: Misc.
#include "Hal.h"
#include "Ondravel.h"

// INKEY$: one waiting character, or the empty string. Finding nothing is a
// wait for a key as far as the board is concerned, so that piped input is
// handed over to a program polling INKEY$.
void fun_inkey(void) {
  int c = OVInkey();
  sret = GetTempStringSpace();
  if (c == -1) {
    BoardKeyWait();
    return;
  }
  sret[0] = 1;
  sret[1] = (char)c;
}

void fun_pos(void) { fret = (float)OVCharPos; }

// TAB(n): the spaces that bring the cursor to column n, on a new line when
// it is already past it.
void fun_tab(void) {
  int n = getinteger(ep);
  if (n < 1 || n > 255) error("Number out of bounds");
  char *s = GetTempStringSpace();
  int len = 0;
  int spaces = n - OVCharPos;
  if (n < OVCharPos) {
    s[++len] = '\r';
    s[++len] = '\n';
    spaces = n - 1;
  }
  while (spaces-- > 0 && len < 255) s[++len] = ' ';
  s[0] = (char)len;
  sret = s;
}

// Lines kept within the 50 columns of the composite screen.
static const char CopyrightNotice[] =
    "Ondravel BASIC Version " VERSION "\r\n"
    "Copyright 2026 Tindale Labs\r\n"
    "\r\n"
    "This firmware is free software: you may use,\r\n"
    "copy, change and share it under the terms of\r\n"
    "the licence that comes with its source code.\r\n"
    "It comes WITHOUT ANY WARRANTY, to the extent\r\n"
    "permitted by law.\r\n";

void cmd_copyright(void) { OVPrintString(CopyrightNotice); }
