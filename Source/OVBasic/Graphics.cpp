// The graphics statements and functions: CLS, LOCATE, PSET, PRESET, PIXEL( ),
// LINE, CIRCLE, OV.HRES, OV.VRES and SAVEBMP.
#include <cctype>
#include <cstring>
#include "Ondravel.h"
#include "Video/Bmp.h"

int lastx, lasty;   // the last graphics position, where a LINE without a start begins

static char *skipspace(char *p) {
  while (*p == ' ') p++;
  return p;
}

// p is just after an opening bracket: exactly two values up to the matching
// closing bracket. Returns the address after that bracket.
static char *getcoord(char *p, int *x, int *y) {
  char *close = getclosebracket(p);
  char pair[STRINGSIZE];
  int len = (int)(close - p);
  if (len >= STRINGSIZE) len = STRINGSIZE - 1;
  memcpy(pair, p, len);
  pair[len] = 0;
  char *q = pair;
  getargs(&q, STRINGSIZE, ",");
  if (argc != 3 || *argv[1] != ',') error("Invalid Syntax");
  *x = getinteger(argv[0]);
  *y = getinteger(argv[2]);
  return close + 1;
}

// PSET and PRESET: a bracketed pair and nothing else.
static void setpoint(char b) {
  char *p = skipspace(cmdline);
  if (*p != '(') error("Expected opening bracket");
  int x, y;
  getcoord(p + 1, &x, &y);
  plot(x, y, b);
  lastx = x;
  lasty = y;
}

void cmd_cls(void) {
  OVcls();
}

void cmd_locate(void) {
  getargs(&cmdline, 3, ",");
  if (argc != 3 || *argv[1] != ',') error("Invalid syntax");
  OVPosX = lastx = getinteger(argv[0]);
  OVPosY = lasty = getinteger(argv[2]);
}

void cmd_pset(void) {
  setpoint(1);
}

void cmd_preset(void) {
  setpoint(0);
}

// PIXEL(x, y) = value; the statement's keyword carries the opening bracket.
void cmd_pixel(void) {
  char *p = skipspace(getclosebracket(cmdline) + 1);
  if (*p != TKN(T_EQUAL)) error("Invalid syntax");
  p = skipspace(p + 1);
  if (!*p) error("Invalid syntax");
  int x, y;
  getcoord(cmdline, &x, &y);
  plot(x, y, getinteger(p) != 0);
  lastx = x;
  lasty = y;
}

void fun_pixel(void) {
  getargs(&ep, STRINGSIZE, ",");
  if (argc != 3 || *argv[1] != ',') error("Invalid Syntax");
  fret = pixel(getinteger(argv[0]), getinteger(argv[2]));
}

void fun_hres(void) {
  fret = HRes;
}

void fun_vres(void) {
  fret = VRes;
}

void cmd_circle(void) {
  getargs(&cmdline, 7, ",");
  if (!(argc == 3 || argc == 5 || argc == 7)) error("Invalid syntax");
  for (int i = 1; i < argc; i += 2)
    if (*argv[i] != ',') error("Invalid syntax");
  if (*argv[0] != '(') error("Expected opening bracket");
  int x, y;
  getcoord(argv[0] + 1, &x, &y);
  int r = getinteger(argv[2]);
  int colour = argc >= 5 ? getinteger(argv[4]) : 1;
  int fill = argc == 7 && toupper((unsigned char)*argv[6]) == 'F';
  OVCircle(x, y, r, fill, colour);
  lastx = x;
  lasty = y;
}

void cmd_line(void) {
  char *p = checkstring(cmdline, "INPUT");
  if (p) {
    cmdline = p;
    cmd_lineinput();
    return;
  }
  getargs(&cmdline, 5, ",");
  if (!(argc == 1 || argc == 3 || argc == 5)) error("Invalid syntax");
  for (int i = 1; i < argc; i += 2)
    if (*argv[i] != ',') error("Invalid syntax");
  int x1 = lastx, y1 = lasty, x2, y2;
  p = argv[0];
  if (*p != TKN(T_SUB)) {
    if (*p != '(') error("Expected opening bracket");
    p = skipspace(getcoord(p + 1, &x1, &y1));
  }
  if (*p != TKN(T_SUB)) error("Invalid syntax");
  p++;
  if (*p != '(') error("Expected opening bracket");
  getcoord(p + 1, &x2, &y2);
  int colour = argc >= 3 ? getinteger(argv[2]) : 1;
  if (argc == 5 && strpbrk(argv[4], "Bb"))
    OVbox(x1, y1, x2, y2, strpbrk(argv[4], "Ff") != nullptr, colour);
  else
    OVline(x1, y1, x2, y2, colour);
  lastx = x2;
  lasty = y2;
}

void cmd_savebmp(void) {
  static unsigned char image[BMP_MAX_SIZE];
  char fname[STRINGSIZE + 8];
  strncpy(fname, getCstring(cmdline), STRINGSIZE);
  fname[STRINGSIZE] = 0;
  if (!strchr(fname, '.')) strcat(fname, ".BMP");
  int fnbr = FindFreeFileNbr();
  if (!fnbr) error("Too many files open");
  OVfopen(fname, "w", fnbr);
  if (OVFilePtr[fnbr - 1] == nullptr) return;   // OPTION ERROR CONTINUE: OV.ERRNO tells
  int size = ScreenBMP(image, VA, HRes, VRes);
  for (int i = 0; i < size; i++) OVfputc(image[i], fnbr);
  OVfclose(fnbr);
}
