// The file layer: file numbers 1..10 (card files and serial ports), the
// console as number 0, line reading with echo, and the translation of
// file-system failures into BASIC errors that OPTION ERROR can soften.
#include <cstring>
#include "Ondravel.h"

void *OVFilePtr[MAXOPENFILES];
int OVerrno;

const char *const FErrorMsg[] = {
    "No error",
    "SD card not found",
    "SD card is write protected",
    "No space on media",
    "All root directory entries are taken",
    "Invalid file or directory name",
    "Cannot find file",
    "Cannot find or create directory",
    "File is read only",
    "Cannot open file",
    "Error reading from file",
    "Error writing to file",
    "Not a file",
    "Not a directory",
    "Directory not empty",
    "Error accessing the SD card",
    "Error accessing flash memory",
};

int ErrorThrow(int e) {
  OVerrno = e;
  if (e > 0 && e <= 16 && OptionErrorAbort) error(FErrorMsg[e]);
  return e;
}

int ErrorCheck(void) { return 0; }

static void CheckFileNbr(int fnbr) {
  if (fnbr < 0 || fnbr > MAXOPENFILES) error("Invalid file number");
}

char OVfputc(char c, int fnbr) {
  CheckFileNbr(fnbr);
  if (fnbr == 0) return OVputchar(c);
  error("File number is not open");
}

void OVfputs(const char *p, int fnbr) {
  int n = (unsigned char)*p++;
  while (n--) OVfputc(*p++, fnbr);
}

unsigned char OVfgetc(int fnbr) {
  CheckFileNbr(fnbr);
  if (fnbr == 0) return (unsigned char)OVgetchar();
  error("File number is not open");
}

int OVfeof(int fnbr) {
  CheckFileNbr(fnbr);
  if (fnbr == 0) return 0;
  error("File number is not open");
}

void CloseAllFiles(void) {
  for (int i = 0; i < MAXOPENFILES; i++) OVFilePtr[i] = nullptr;
}

// Reads one line (at most STRINGSIZE - 1 characters) with the console's
// editing. From a file or port the end is tested before each byte, so a last
// line without a line end keeps its last character.
void OVgetline(int filenbr, char *p) {
  int n = 0;
  bool console = filenbr == 0;
  auto store = [&](char c) {
    if (n >= STRINGSIZE - 1) error("Line is too long");
    p[n++] = c;
  };
  for (;;) {
    if (!console && OVfeof(filenbr)) break;
    char c = (char)OVfgetc(filenbr);
    if (c == '\t') {
      do {
        store(' ');
        if (console) OVfputc(' ', 0);
      } while (n % 8);
    } else if (c == '\b') {
      if (n > 0) {
        n--;
        if (console) OVPrintString("\b \b");
      }
    } else if (c == '\r') {
      continue;
    } else if (c == '\n') {
      break;
    } else {
      if (console && c >= 0x20 && c <= 0x7e) OVputchar(c);
      store(c);
    }
  }
  if (console) OVPrintString("\r\n");
  p[n] = 0;
}
