// The file layer: file numbers 1..10 (card files and serial ports), the
// console as number 0, line reading with echo, OPEN/CLOSE and the file
// functions, and the translation of file-system failures into BASIC errors
// that OPTION ERROR can soften.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "Ondravel.h"
#include "SDCard/SDCard.h"
#include "Serial/serial.h"

void *OVFilePtr[MAXOPENFILES];
int OVerrno;

const char *const FErrorMsg[FERRORMSG_COUNT] = {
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

const int ErrorMap[34] = {
    0, 11, 1, 15, 15, 15, 15, 15, 10, 11,    // CE_GOOD .. CE_WRITE_ERROR
    15, 6, 7, 10, 0, 15, 5, 9, 5, 12,        // CE_INVALID_CLUSTER .. CE_DELETE_DIR
    4, 3, 14, 15, 2, 11, 11, 10, 15, 8,      // CE_DIR_FULL .. CE_READONLY
    10, 15, 9, 15,                           // CE_WRITEONLY .. CE_UNSUPPORTED_SECTOR_SIZE
};

// The small values that stand for the serial ports in OVFilePtr.
#define COM1_ENTRY ((void *)(uintptr_t)1)
#define COM2_ENTRY ((void *)(uintptr_t)2)
static int ComPort(void *entry) {
  if (entry == COM1_ENTRY) return 1;
  if (entry == COM2_ENTRY) return 2;
  return 0;
}

int ErrorThrow(int e) {
  OVerrno = e;
  if (e > 0 && e <= 16 && OptionErrorAbort) error(FErrorMsg[e]);
  return e;
}

int ErrorCheck(void) {
  int code = FSerror();
  if (code >= 1 && code <= 33) return ErrorThrow(ErrorMap[code]);
  return code;
}

// The stamp for files written from now on, once the clock has been set.
static void SetClock(void) {
  if (year > 2010) SetClockVars(year, month, day, hour, minute, second);
}

// A reset unmounts the card as surely as pulling it out: either way the
// handles in the table are gone, and the next card access empties it.
static bool HandlesLost(void) { return SDCardRemoved || !FSIsMounted(); }

int InitSDCard(void) {
  ErrorThrow(0);
  if (!HandlesLost()) return 1;
  // Old handles died with the card; port bindings are dropped with them.
  for (int i = 0; i < MAXOPENFILES; i++) OVFilePtr[i] = nullptr;
  if (!MDD_SDSPI_MediaDetect()) {
    ErrorThrow(1);
    return 0;
  }
  if (!FSInit()) {
    ErrorThrow(15);
    return 0;
  }
  SDActivityLED = 40;
  SDCardRemoved = 0;
  return 1;
}

int SDFileExists(char *fname) {
  if (!InitSDCard()) return 0;
  SearchRec rec;
  return FindFirst(fname, ALL_ENTRIES, &rec) == 0;
}

// After SDFileExists failed: a name that cannot be on the card (a path, a
// wildcard, a name reaching outside the folder) says so; any other is missing.
int ErrorNotFound(void) { return ErrorThrow(FSerror() == CE_INVALID_FILENAME ? 5 : 6); }

int FindFreeFileNbr(void) {
  for (int i = 0; i < MAXOPENFILES; i++)
    if (OVFilePtr[i] == nullptr) return i + 1;
  return 0;
}

// lowest is 0 where the operation also has the console, else 1.
static void CheckFileNbr(int fnbr, int lowest) {
  if (fnbr < lowest || fnbr > MAXOPENFILES) error("Invalid file number");
}

// The open file behind a table number, or null when the card cannot be used.
static FSFILE *OpenFile(int fnbr) {
  if (!InitSDCard()) return nullptr;
  if (OVFilePtr[fnbr - 1] == nullptr) error("File number is not open");
  return (FSFILE *)OVFilePtr[fnbr - 1];
}

void OVfopen(char *fname, const char *mode, int fnbr) {
  CheckFileNbr(fnbr, 1);
  if (!InitSDCard()) return;
  if (OVFilePtr[fnbr - 1] != nullptr) error("File number is already open");
  makeupper(fname);
  if (mode[0] == 'r' && !SDFileExists(fname)) {
    ErrorNotFound();
    return;
  }
  if (mode[0] == 'w' && MDD_SDSPI_WriteProtectState()) {
    ErrorThrow(2);
    return;
  }
  SetClock();
  SDActivityLED = 40;
  OVFilePtr[fnbr - 1] = FSfopen(fname, mode);
  if (ErrorCheck() == 0 && OVFilePtr[fnbr - 1] == nullptr) ErrorThrow(9);
}

void OVfclose(int fnbr) {
  CheckFileNbr(fnbr, 1);
  if (int port = ComPort(OVFilePtr[fnbr - 1])) {
    SerialClose(port);
    OVFilePtr[fnbr - 1] = nullptr;
    return;
  }
  FSFILE *h = OpenFile(fnbr);
  if (!h) return;
  SetClock();
  SDActivityLED = 40;
  // Emptied before the check: a failed close must not leave a dead handle
  // that a later close would hand back to the file system.
  OVFilePtr[fnbr - 1] = nullptr;
  FSfclose(h);
  ErrorCheck();
}

void CloseAllFiles(void) {
  SetClock();
  int saved = OptionErrorAbort;
  OptionErrorAbort = 0;
  for (int i = 0; i < MAXOPENFILES; i++) {
    if (OVFilePtr[i] == nullptr) continue;
    // Closing it would remount the card, find the entry emptied and fail.
    if (!ComPort(OVFilePtr[i]) && HandlesLost()) {
      OVFilePtr[i] = nullptr;
      continue;
    }
    try {
      OVfclose(i + 1);
    } catch (...) {
      OVFilePtr[i] = nullptr;
      OptionErrorAbort = saved;
      throw;
    }
    OVFilePtr[i] = nullptr;
  }
  OptionErrorAbort = saved;
}

char OVfputc(char c, int fnbr) {
  CheckFileNbr(fnbr, 0);
  if (fnbr == 0) return OVputchar(c);
  if (int port = ComPort(OVFilePtr[fnbr - 1])) {
    SerialPutchar(port, c);
    return c;
  }
  FSFILE *h = OpenFile(fnbr);
  if (!h) return 0;
  SDActivityLED = 40;
  if (FSfwrite(&c, 1, 1, h) == 0 && ErrorCheck() == 0) ErrorThrow(9);
  return c;
}

// A card file whose number is open, for the block forms below; null for the
// console and the serial ports, which go a byte at a time.
static FSFILE *CardFile(int fnbr) {
  CheckFileNbr(fnbr, 0);
  if (fnbr == 0 || ComPort(OVFilePtr[fnbr - 1])) return nullptr;
  return OpenFile(fnbr);
}

// To a card file in one write; if that stops short, the byte that failed is
// reported and the rest are tried one by one, as OVfputc would. A serial
// port takes them one by one.
[[gnu::noinline]] static void FilePuts(const char *p, int n, int fnbr) {
  FSFILE *h = CardFile(fnbr);
  if (!h) {
    while (n--) OVfputc(*p++, fnbr);
    return;
  }
  SDActivityLED = 40;
  int put = (int)FSfwrite(p, 1, n, h);
  if (put == n) return;
  if (ErrorCheck() == 0) ErrorThrow(9);
  for (int i = put + 1; i < n; i++) OVfputc(p[i], fnbr);
}

// The console takes a string as one run (FilePuts, out of line, leaves
// this a test and a jump).
void OVfputs(const char *p, int fnbr) {
  int n = (unsigned char)*p;
  if (fnbr == 0) return OVputs(p + 1, n);
  if (n) FilePuts(p + 1, n, fnbr);
}

unsigned char OVfgetc(int fnbr) {
  CheckFileNbr(fnbr, 0);
  if (fnbr == 0) return (unsigned char)OVgetchar();
  if (int port = ComPort(OVFilePtr[fnbr - 1])) return (unsigned char)SerialGetchar(port);
  FSFILE *h = OpenFile(fnbr);
  if (!h) return 0;
  SDActivityLED = 40;
  unsigned char c;
  if (FSfread(&c, 1, 1, h) == 0) c = 255;
  ErrorCheck();
  return c;
}

int OVfeof(int fnbr) {
  CheckFileNbr(fnbr, 0);
  if (fnbr == 0) return 0;
  if (int port = ComPort(OVFilePtr[fnbr - 1])) return SerialRxStatus(port) == 0;
  FSFILE *h = OpenFile(fnbr);
  if (!h) return 0;
  int r = FSfeof(h) ? -1 : 0;
  ErrorCheck();
  return r;
}

// A byte LINE INPUT treats as more than a character of the line.
static inline bool LineControl(unsigned char c) {
  return c <= '\r' && ((1u << c) & (1u << '\b' | 1u << '\t' | 1u << '\n' | 1u << '\r'));
}

// Where the run of plain characters from b[i] ends, at most at b[end]: the
// first byte as low as a control byte is found sixteen bytes at a time.
// *zero is set when the run holds a zero byte.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
static int PlainRunEnd(const unsigned char *b, int i, int end, bool *zero) {
  for (;;) {
    bool low = false;
    while (end - i >= 16) {
      Bytes16 v;
      memcpy(&v, b + i, 16);
      auto m = v <= '\r';   // all ones in each such byte
      uint64_t w[2];
      memcpy(w, &m, 16);
      if (w[0] | w[1]) {
        i += w[0] ? __builtin_ctzll(w[0]) / 8 : 8 + __builtin_ctzll(w[1]) / 8;
        low = true;
        break;
      }
      i += 16;
    }
    if (!low) {
      while (i < end && b[i] > '\r') i++;
      if (i == end) return end;
    }
    if (LineControl(b[i])) return i;
    if (b[i++] == 0) *zero = true;
  }
}

// Reads one line (at most STRINGSIZE - 1 characters) with the console's
// editing, and gives its length as a C string. From a file or port the end
// is tested before each byte, so a last line without a line end keeps its
// last character.
int OVgetline(int filenbr, char *p) {
  int n = 0;
  bool console = filenbr == 0, zero = false;
  auto store = [&](char c) {
    if (n >= STRINGSIZE - 1) error("Line is too long");
    if (c == 0) zero = true;
    p[n++] = c;
  };
  // From a card file as it is held, in place: each byte is taken as OVfgetc
  // would have given it, while no byte can make the line too long (a tab
  // stores up to 8), and the file moves on past the bytes taken. At the end
  // of the file, after a failure or on a long line it goes on byte by byte
  // from there.
  if (FSFILE *h = console ? nullptr : CardFile(filenbr)) {
    constexpr int kRoom = STRINGSIZE - 1 - 8;
    for (;;) {
      const unsigned char *block;
      int got = (int)FSfpeek(h, &block);
      int i = 0;
      bool ended = false;
      while (i < got && n < kRoom) {
        // Plain characters go in as a run.
        int end = got - i < kRoom - n ? got : i + kRoom - n;
        int j = PlainRunEnd(block, i, end, &zero);
        memcpy(p + n, block + i, (size_t)(j - i));
        n += j - i;
        i = j;
        if (i == end) break;
        char c = (char)block[i++];
        if (c == '\n') {
          ended = true;
          break;
        }
        if (c == '\t') {
          do store(' '); while (n % 8);
        } else if (c == '\b') {
          if (n > 0) n--;
        }
      }
      if (i > 0) FSfseek(h, i, SEEK_CUR);
      ErrorCheck();
      if (ended) {
        p[n] = 0;
        return zero ? (int)strlen(p) : n;
      }
      if (i < got || got == 0) break;
    }
  }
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
  return zero ? (int)strlen(p) : n;
}

// ---- statements and functions ------------------------------------------------------

static bool IsItem(const char *item, char c) { return item[0] == c && item[1] == 0; }

int LeadingFileNumber(char *const *argv, int argc, int *first) {
  *first = 0;
  if (argc == 0 || *argv[0] != '#') return 0;
  *first = (argc > 1 && *argv[1] == ',') ? 2 : 1;
  return getinteger(argv[0] + 1);
}

// A file-number argument: an optional "#", then an integer expression.
static int FileNbrArg(char *p) {
  while (*p == ' ') p++;
  if (*p == '#') p++;
  return getinteger(p);
}

void cmd_open(void) {
  char delim[3] = {TKN(T_FOR), TKN(T_AS), 0};
  getargs(&cmdline, 5, delim);
  if (argc == 0) error("Invalid Syntax");
  char name[STRINGSIZE];
  snprintf(name, sizeof name, "%s", getCstring(argv[0]));
  makeupper(name);
  bool com = strncmp(name, "COM1:", 5) == 0 || strncmp(name, "COM2:", 5) == 0;
  if (argc == 3 && com && IsItem(argv[1], delim[1])) {
    if (checkstring(argv[2], "CONSOLE")) {
      SerialOpen(name, 1);
      return;
    }
    SerialOpen(name, 0);
    int port = name[3] == '1' ? 1 : 2;
    int n;
    // A port whose number is refused is closed again: no CLOSE could reach it.
    try {
      n = FileNbrArg(argv[2]);
      CheckFileNbr(n, 1);
      if (OVFilePtr[n - 1] != nullptr) error("File number is already open");
    } catch (...) {
      SerialClose(port);
      throw;
    }
    OVFilePtr[n - 1] = port == 1 ? COM1_ENTRY : COM2_ENTRY;
    return;
  }
  if (argc != 5 || !IsItem(argv[1], delim[0]) || !IsItem(argv[3], delim[1])) error("Invalid Syntax");
  const char *mode;
  if (checkstring(argv[2], "OUTPUT"))
    mode = "w";
  else if (checkstring(argv[2], "APPEND"))
    mode = "a";
  else if (checkstring(argv[2], "INPUT"))
    mode = "r";
  else
    error("Invalid file access mode");
  int n = FileNbrArg(argv[4]);
  if (n <= 0) error("Invalid file number");
  OVfopen(name, mode, n);
}

void cmd_close(void) {
  getargs(&cmdline, 99, ",");
  if (argc == 0 || argc % 2 == 0) error("Invalid syntax");
  if (argc == 1 && checkstring(argv[0], "CONSOLE")) {
    SerialClose(SerialConsole);
    return;
  }
  for (int i = 0; i < argc; i += 2) OVfclose(FileNbrArg(argv[i]));
}

// Read where it stands when it can be, so the number is found from its memo;
// there the text ends at the bracket, in the copy at its end.
static int OneFileNbrArg(void) {
  char *text = FunctionArg();
  char *p = text;
  while (*p == ' ') p++;
  if (*p == 0 || *p == ')') error("Invalid syntax");
  return FileNbrArg(text);
}

void fun_eof(void) { fret = (float)OVfeof(OneFileNbrArg()); }

static int OpenComPort(void) {
  int n = OneFileNbrArg();
  int port = n >= 1 && n <= MAXOPENFILES ? ComPort(OVFilePtr[n - 1]) : 0;
  if (!port) error("Must be an open COM port");
  return port;
}

void fun_loc(void) {
  int waiting = SerialRxStatus(OpenComPort());
  fret = (float)(waiting > 255 ? 255 : waiting);
}

void fun_lof(void) {
  int port = OpenComPort();
  fret = (float)((port == 1 ? com1_buf_size : com2_buf_size) - SerialTxStatus(port));
}

void fun_inputstr(void) {
  getargs(&ep, 3, ",");
  if (argc != 3 || !IsItem(argv[1], ',')) error("Invalid syntax");
  int n = getinteger(argv[0]);
  if (n < 1 || n > 255) error("Number out of bounds");
  int fnbr = FileNbrArg(argv[2]);
  char *s = GetTempStringSpace();
  int len = 0;
  while (len < n && !OVfeof(fnbr)) s[1 + len++] = (char)OVfgetc(fnbr);
  s[0] = (char)len;
  sret = s;
}

void fun_errno(void) { fret = (float)OVerrno; }
