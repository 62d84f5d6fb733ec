// EDIT: a two-mode editor for one program line, or the last command, on the
// screen. Command mode moves and deletes (with an optional repeat count),
// insert mode types into the line; Enter feeds the text back as if typed.
// The text is inpbuf, the editing position the console column OVCharPos.
// Module: commands.
#include <cstring>
#include "Ondravel.h"

static void EditPrint(const char *s, int n) {
  for (int i = 0; i < n && s[i]; i++) OVputchar(s[i]);
}

// The cursor sits under the character cell at the text position; it is
// drawn in the blank rows and column around the glyph, so erasing it spares the text.
static void EditCursor(bool insert, int colour) {
  int x = OVPosX, y = OVPosY;
  if (insert) {
    OVline(x - 4, y + 10, x + 2, y + 10, colour);
    OVline(x - 1, y + 10, x - 1, y, colour);
  } else {
    OVline(x - 1, y + 10, x + 5, y + 10, colour);
  }
}

// The line again from column 1, then up to where the cursor must stand.
static void Redraw(int k, bool deleted) {
  OVputchar('\r');
  OVPrintString(inpbuf);
  if (deleted) {
    OVputchar(' ');
    OVputchar('\b');
  }
  OVputchar('\r');
  EditPrint(inpbuf, k);
}

[[noreturn]] static void Accept(void) {
  OVPrintString("\r\n");
  if (inpbuf[0]) EnterLine();
  longjmp_mark();
}

void cmd_edit(void) {
  char *p = cmdline;
  while (*p == ' ') p++;
  if (*p) {
    char *line = findline(getinteger(p), 1);
    llist(inpbuf, line);
  } else {
    strcpy(inpbuf, lastcmd);
  }
  int maxlen = HRes <= 400 ? 49 : 79;
  if ((int)strlen(inpbuf) > maxlen) error("Line is too long to edit");
  OVPrintString(inpbuf);
  OVputchar('\r');

  bool insert = false;
  int count = 0;
  for (;;) {
    EditCursor(insert, 1);
    int c;
    try {
      c = WaitForKey();
    } catch (MarkJump &) {            // Ctrl-C: leave no cursor behind
      EditCursor(insert, 0);
      throw;
    }
    EditCursor(insert, 0);
    int len = (int)strlen(inpbuf);
    int i = OVCharPos - 1;
    if (i < 0) i = 0;
    if (c == 13) Accept();
    if (!insert) {
      if (c >= '0' && c <= '9') {
        count = count * 10 + (c - '0');
        if (count > STRINGSIZE) count = STRINGSIZE;
        continue;
      }
      switch (c) {
        case ' ':
          if (i < len) OVputchar(inpbuf[i]);
          break;
        case '\b':
          if (OVCharPos > 1) OVputchar('\b');
          break;
        case 'D': case 'd':
          for (int n = count ? count : 1; n > 0 && i < (int)strlen(inpbuf); n--) {
            memmove(inpbuf + i, inpbuf + i + 1, strlen(inpbuf + i));
            Redraw(i, true);
          }
          break;
        case 'I': case 'i':
          insert = true;
          break;
        case 'X': case 'x':
          OVputchar('\r');
          OVPrintString(inpbuf);
          insert = true;
          break;
        default:
          continue;                 // the count stays
      }
      count = 0;
    } else if (c >= 32 && c <= 127) {
      if (len < maxlen) {
        if (i > len) i = len;
        memmove(inpbuf + i + 1, inpbuf + i, len - i + 1);
        inpbuf[i] = (char)c;
        Redraw(i + 1, false);
      }
    } else if (c == '\b') {
      if (i > 0 && i <= len) {
        memmove(inpbuf + i - 1, inpbuf + i, len - i + 1);
        Redraw(i - 1, true);
      }
    } else if (c == 27) {
      insert = false;
    }
  }
}
