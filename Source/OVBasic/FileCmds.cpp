// The statements that manage the card's directories and files rather than
// their contents: FILES, KILL, NAME ... AS, MKDIR, RMDIR, CHDIR and CWD$.
// File-system failures pass through the file layer's filter, so under
// OPTION ERROR CONTINUE they only set OV.ERRNO.
// Module: Files.
#include <cstdio>
#include <cstring>
#include "Ondravel.h"
#include "SDCard/SDCard.h"

#define MAXFILESLIST 200

// A string argument copied out of the temporary string space.
static void NameArg(char *dest, char *expr) { snprintf(dest, STRINGSIZE, "%s", getCstring(expr)); }

// The listing, kept sorted: "D" or "F" and the name, so directories come first.
static char FilesName[MAXFILESLIST][14];
static unsigned long FilesSize[MAXFILESLIST];

void cmd_files(void) {
  char pattern[STRINGSIZE] = "*.*";
  char *p = cmdline;
  while (*p == ' ') p++;
  if (*p && *p != '\'') {
    NameArg(pattern, p);
    if (strlen(pattern) > 12) error("String too long");
  }
  if (!InitSDCard()) return;
  char cwd[256];
  if (!FSgetcwd(cwd, sizeof cwd)) cwd[0] = 0;
  OVPrintString("Directory: ");
  OVPrintString(cwd);
  OVPrintString("\r\n");

  int n = 0;
  SearchRec rec;
  int rc = FindFirst(pattern, ALL_ENTRIES, &rec);
  SDActivityLED = 40;
  while (rc == 0) {
    if (ErrorCheck()) return;
    if (n >= MAXFILESLIST) error("Too many files to list");
    char entry[14];
    snprintf(entry, sizeof entry, "%c%s", (rec.attributes & ATTR_DIRECTORY) ? 'D' : 'F', rec.filename);
    int i = n;
    while (i > 0 && strcmp(FilesName[i - 1], entry) > 0) {
      memcpy(FilesName[i], FilesName[i - 1], sizeof FilesName[i]);
      FilesSize[i] = FilesSize[i - 1];
      i--;
    }
    memcpy(FilesName[i], entry, sizeof entry);
    FilesSize[i] = rec.filesize;
    n++;
    rc = FindNext(&rec);
    SDActivityLED = 40;
  }
  // The search ends with "not found"; anything else (a bad pattern) is a failure.
  if (FSerror() != CE_FILE_NOT_FOUND && ErrorCheck()) return;

  int lines = 2;
  int page = VRes > 300 ? 36 : 18;
  for (int i = 0; i < n; i++) {
    OVPrintString(FilesName[i] + 1);
    while (OVCharPos < 15) OVputchar(' ');
    char size[16];
    if (FilesName[i][0] == 'D')
      OVPrintString("       <DIR>");
    else {
      snprintf(size, sizeof size, "%12d", (int)FilesSize[i]);
      OVPrintString(size);
    }
    OVPrintString("\r\n");
    if (++lines >= page && i + 1 < n) {
      PressAnyKey();
      lines = 1;
    }
  }
}

void cmd_kill(void) {
  char name[STRINGSIZE];
  NameArg(name, cmdline);
  if (!InitSDCard()) return;
  SDActivityLED = 40;
  FSremove(name);
  ErrorCheck();
}

void cmd_name(void) {
  char delim[2] = {TKN(T_AS), 0};
  getargs(&cmdline, 3, delim);
  if (argc != 3 || argv[1][0] != delim[0] || argv[1][1] != 0) error("Invalid syntax");
  char oldname[STRINGSIZE], newname[STRINGSIZE];
  NameArg(oldname, argv[0]);
  NameArg(newname, argv[2]);
  size_t lo = strlen(oldname), ln = strlen(newname);
  if (lo == 0 || lo > 12 || ln == 0 || ln > 12) {
    ErrorThrow(5);
    return;
  }
  if (!InitSDCard()) return;
  if (!SDFileExists(oldname)) {
    ErrorNotFound();
    return;
  }
  if (SDFileExists(newname)) {
    ErrorThrow(9);
    return;
  }
  SDActivityLED = 40;
  FSFILE *h = FSfopen(oldname, "r");
  if (ErrorCheck() || h == nullptr) return;
  if (FSrename(newname, h) != 0) {
    // The handle is released before the error leaves.
    int code = FSerror();
    FSfclose(h);
    ErrorThrow(code >= 1 && code <= 33 ? ErrorMap[code] : 15);
    return;
  }
  FSfclose(h);
  ErrorCheck();
}

void cmd_mkdir(void) {
  char name[STRINGSIZE];
  NameArg(name, cmdline);
  if (!InitSDCard()) return;
  SDActivityLED = 40;
  if (SDFileExists(name)) {
    ErrorThrow(7);
    return;
  }
  FSmkdir(name);
  ErrorCheck();
}

void cmd_rmdir(void) {
  char name[STRINGSIZE];
  NameArg(name, cmdline);
  if (!InitSDCard()) return;
  SDActivityLED = 40;
  if (!SDFileExists(name)) {
    ErrorThrow(7);
    return;
  }
  FSrmdir(name, 0);
  ErrorCheck();
}

void cmd_chdir(void) {
  char name[STRINGSIZE];
  NameArg(name, cmdline);
  if (!InitSDCard()) return;
  SDActivityLED = 40;
  FSchdir(name);
  ErrorCheck();
}

void fun_cwd(void) {
  char *s = GetTempStringSpace();
  s[0] = 0;
  sret = s;
  if (!InitSDCard()) return;
  SDActivityLED = 40;
  if (!FSgetcwd(s, 256)) s[0] = 0;
  ErrorCheck();
  CtoV(s);
}
