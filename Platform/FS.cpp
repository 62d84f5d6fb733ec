// The card's file system over a host folder. The folder is opened once at
// mount; the current directory is a list of 8.3 names below it, and every
// host call is made relative to a directory descriptor reached from the
// folder one name at a time with O_NOFOLLOW, so the kernel keeps every
// access inside the folder whatever links the folder holds. A file that is
// rewritten ("w" over an existing one) is written beside it under a name
// that is not on the card and takes the old one's place only when it is
// closed with every byte written, so a full card keeps the old file whole.
// The folder is the card: one that goes away is a card pulled out.
#include "Card.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "BoardInternal.h"
#include "Clock.h"
#include "FSNames.h"
#include "Ports.h"

constexpr int kReadAhead = 4096;
static_assert(kReadAhead >= FS_SECTOR_SIZE, "a writer's sector fits the buffer");

struct FSFILE {
  bool used;
  bool canread, canwrite, written;
  int fd;
  int dirfd;                   // the directory it was opened in (for FSrename)
  char name[13];
  char beside[20];             // host name written in place of `name` until closed, or ""
  bool failed;                 // a write was refused: the file it replaces stays
  long long pos, size;         // logical position and length, buffer included
  long long bufpos;            // file offset of buf[0]
  int buflen;                  // valid bytes in buf
  bool dirty;
  // A writer goes to the host a sector at a time, as the card takes it; a
  // reader (never a writer too) reads ahead a page: the host's reads are
  // calls, and what comes back is the same.
  unsigned char buf[kReadAhead];
};

namespace {

struct Card {
  std::string dir = "card";
  bool present = true;
  bool protect = false;
  bool attached = false;       // set by FSAttachCard; otherwise the board's options and pins
  int rootfd = -1;             // the folder, while mounted
  int cwdfd = -1;
  std::vector<std::string> cwd;  // names below the root
  std::string startup;         // host path of the command-line program
  // An empty socket still gives the command-line program, once per power-up:
  // mounted with nothing but it until it has been read, then not at all.
  bool programOnly = false;
  bool programRead = false;
  FSFILE files[FS_MAX_FILES_OPEN];
  int lasterror = CE_GOOD;
  bool clockset = false;
  struct tm clock = {};
  struct Entry {
    std::string name;
    unsigned char attr;
    unsigned long size;
    unsigned long stamp;
  };
  std::vector<Entry> found;    // the listing FindFirst took, FindNext walks
  bool gone = false;           // the folder went away: the card is out of the socket
  bool looked = false;         // ... as last seen at lookedAt (board time)
  uint64_t lookedAt = 0;
  ~Card() { FSShutdown(); }
};

Card card;
void (*cardChanged)(void);

void Changed(void) {
  if (cardChanged) cardChanged();
}

// The command-line program: the board's, unless a test attached its own.
const std::string &StartupPath(void) { return card.attached ? card.startup : g_board_options.program; }
bool HasStartupFile(void) { return !StartupPath().empty(); }
bool IsStartupFile(const char *fileName) { return HasStartupFile() && FSSameName(fileName, STARTUP_FILE_NAME); }

int Fail(int code) {
  card.lasterror = code;
  return -1;
}

void Good(void) { card.lasterror = CE_GOOD; }

// A folder that has gone, or been put back anew, is a card pulled out; one
// that is there again is a card put back. Looked at when the card is used,
// at most every kLookEvery of machine time, and at once when a host call
// found things missing; an idle machine never looks.
constexpr uint64_t kLookEvery = 250 * COUNTS_PER_MS;
bool SocketHasCard(void) { return card.attached ? card.present : g_board_options.card_present; }
void LookNow(void);
inline void LookAtFolder(bool now) {   // in line: every file operation asks
  if (!now && card.looked && g_board_now - card.lookedAt < kLookEvery) return;
  if (SocketHasCard()) LookNow();
}

int ErrnoCode(int e, bool writing) {
  switch (e) {
    case ENOENT:   // in a folder that has gone, everything is missing
      LookAtFolder(true);
      return card.gone ? CE_NOT_PRESENT : CE_FILE_NOT_FOUND;
    case ENOTDIR: return CE_DIR_NOT_FOUND;
    case ELOOP: return CE_INVALID_FILENAME;
    case ENAMETOOLONG: return CE_FILENAME_2_LONG;
    case EEXIST: return CE_FILENAME_EXISTS;
    case ENOTEMPTY: return CE_DIR_NOT_EMPTY;
    case ENOSPC: case EDQUOT: case EFBIG: return CE_DISK_FULL;
    case EROFS: return CE_WRITE_PROTECTED;
    case EACCES: case EPERM: return CE_READONLY;
    case EMFILE: case ENFILE: return CE_TOO_MANY_FILES_OPEN;
    case EISDIR: return CE_DELETE_DIR;
    default: return writing ? CE_WRITE_ERROR : CE_BAD_SECTOR_READ;
  }
}

int MountCard(void);
void Unmount(void);

// A card in the socket is mounted on first use even if nobody asked, as
// the driver would on the first access after a reset.
bool Mounted(void) {
  LookAtFolder(false);
  if (card.gone) {
    Unmount();
    return Fail(CE_NOT_PRESENT), false;
  }
  return FSIsMounted() || MountCard();
}

bool Writable(void) {
  if (!card.protect) return true;
  Fail(CE_WRITE_PROTECTED);
  return false;
}

// Opens the directory `names` below the root, one component at a time.
int OpenDir(const std::vector<std::string> &names) {
  int fd = dup(card.rootfd);
  for (const std::string &n : names) {
    if (fd < 0) return -1;
    int next = openat(fd, FSHostName(fd, n).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int e = errno;
    close(fd);
    errno = e;
    fd = next;
  }
  return fd;
}

// Splits a directory path ("\" or "/" between names; a leading one starts at
// the root; "." and ".." move within the card) into the names below the root.
bool ResolvePath(const char *path, std::vector<std::string> &out) {
  std::vector<std::string> names = card.cwd;
  const char *p = path;
  if (*p == '\\' || *p == '/') {
    names.clear();
    p++;
  }
  if (*p == 0 && p == path) return Fail(CE_INVALID_FILENAME), false;
  while (*p) {
    const char *e = p;
    while (*e && *e != '\\' && *e != '/') e++;
    std::string comp(p, e);
    if (comp == ".") {
    } else if (comp == "..") {
      if (names.empty()) return Fail(CE_INVALID_FILENAME), false;   // the root has no parent
      names.pop_back();
    } else {
      std::string n;
      if (!FSNormaliseName(comp.c_str(), n)) return Fail(CE_INVALID_FILENAME), false;
      names.push_back(n);
    }
    p = *e ? e + 1 : e;
  }
  out = names;
  return true;
}

struct Stat {
  bool exists = false, isdir = false, isfile = false, readonly = false;
  bool other = false;   // a link, pipe or device: there on the host, not on the card
  long long size = 0;
  time_t mtime = 0;
};

Stat StatAt(int dirfd, const std::string &name) {
  Stat s;
  struct stat st;
  if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return s;
  s.isdir = S_ISDIR(st.st_mode);
  s.isfile = S_ISREG(st.st_mode);
  s.exists = s.isdir || s.isfile;
  s.other = !s.exists;
  s.readonly = (st.st_mode & S_IWUSR) == 0;
  s.size = st.st_size;
  s.mtime = st.st_mtime;
  return s;
}

unsigned long FatStamp(time_t t) {
  struct tm tm;
  gmtime_r(&t, &tm);
  int y = tm.tm_year + 1900 - 1980;
  if (y < 0) y = 0;
  unsigned long date = ((unsigned long)y << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday;
  unsigned long tod = (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2);
  return (date << 16) | tod;
}

bool Flush(FSFILE *f) {
  if (!f->dirty) return true;
  long long off = f->bufpos;
  const unsigned char *p = f->buf;
  int n = f->buflen;
  while (n > 0) {
    ssize_t w = pwrite(f->fd, p, (size_t)n, off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      Fail(w < 0 ? ErrnoCode(errno, true) : CE_DISK_FULL);
      f->failed = true;
      return false;
    }
    p += w;
    off += w;
    n -= (int)w;
  }
  f->dirty = false;
  return true;
}

bool ValidHandle(FSFILE *f) {
  LookAtFolder(false);
  if (card.gone) {
    Unmount();
    return Fail(CE_NOT_PRESENT), false;
  }
  uintptr_t at = (uintptr_t)f - (uintptr_t)card.files;   // one of the pool's, in use
  if (at < sizeof card.files && at % sizeof(FSFILE) == 0 && f->used) return true;
  Fail(CE_FILENOTOPENED);
  return false;
}

// The handle's descriptors go; a file written beside another that never
// took its place goes too.
void Release(FSFILE *f, bool keep) {
  if (f->beside[0] && !keep) unlinkat(f->dirfd, f->beside, 0);
  if (f->dirfd >= 0) close(f->dirfd);
  f->used = false;
}

int CloseHandle(FSFILE *f) {
  if (strcmp(f->name, STARTUP_FILE_NAME) == 0) {
    card.programRead = true;
    card.programOnly = false;
  }
  bool ok = Flush(f);
  // Written to a file that no longer has a name: its folder went, or the PC removed it.
  struct stat st;
  bool lost = f->canwrite && fstat(f->fd, &st) == 0 && st.st_nlink == 0;
  if (f->written && card.clockset) {
    struct tm tm = card.clock;
    struct timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = timegm(&tm);
    ts[0].tv_nsec = ts[1].tv_nsec = 0;
    futimens(f->fd, ts);
  }
  if (close(f->fd) != 0 && ok) {
    ok = false;
    Fail(ErrnoCode(errno, true));
  }
  if (f->beside[0] && ok && !lost && !f->failed && renameat(f->dirfd, f->beside, f->dirfd, f->name) != 0) {
    ok = false;
    Fail(ErrnoCode(errno, true));
  }
  Release(f, ok && !lost && !f->failed);
  if (f->canwrite) Changed();
  if (lost) {
    LookAtFolder(true);
    return Fail(card.gone ? CE_NOT_PRESENT : CE_WRITE_ERROR);
  }
  return ok ? 0 : -1;
}

bool SameDir(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The open handle rewriting `name` in the current directory beside it, if any.
const FSFILE *Rewriting(const std::string &name) {
  for (const FSFILE &g : card.files)
    if (g.used && g.beside[0] && name == g.name && SameDir(g.dirfd, card.cwdfd)) return &g;
  return nullptr;
}

// Creates the file that will replace `name`, with its owner and mode. Its
// host name starts with a dot, so it is never a card name; one left over by
// a session that was killed before closing it goes first.
int OpenBeside(const std::string &name, std::string &beside) {
  struct stat old;
  if (fstatat(card.cwdfd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  beside = "." + name + ".new";
  unlinkat(card.cwdfd, beside.c_str(), 0);
  int fd = openat(card.cwdfd, beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                  old.st_mode & 07777);
  if (fd < 0) return -1;
  // The owner stays where the PC lets it (only root may give a file away).
  if (fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
  return fd;
}

// Everything open is written out and closed; on a card pulled out it is lost.
void Unmount(void) {
  for (FSFILE &f : card.files) {
    if (!f.used) continue;
    if (card.gone) {
      close(f.fd);
      Release(&f, false);
    } else {
      CloseHandle(&f);
    }
  }
  if (card.cwdfd >= 0) close(card.cwdfd);
  if (card.rootfd >= 0) close(card.rootfd);
  card.cwdfd = card.rootfd = -1;
  card.cwd.clear();
  card.programOnly = false;
}

// No card in the socket, and the command-line program not read yet.
bool ProgramWithoutCard(bool socketHasCard) { return !socketHasCard && HasStartupFile() && !card.programRead; }

}  // namespace

// ---- the PC side -----------------------------------------------------------------

bool FSAttachCard(const char *dir, bool present, bool write_protected) {
  Unmount();
  card.dir = dir ? dir : "";
  card.present = present;
  card.protect = write_protected;
  card.attached = dir != nullptr;
  card.programRead = false;
  card.gone = card.looked = false;
  struct stat st;
  return !present || (stat(card.dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

bool FSAttachStartupFile(const char *path) {
  card.attached = true;
  card.startup = path ? path : "";
  card.programRead = false;
  if (card.startup.empty()) return true;
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

void FSAtCardChanged(void (*fn)(void)) { cardChanged = fn; }

const char *FSStartupFileName(void) { return HasStartupFile() ? STARTUP_FILE_NAME : "AUTORUN.BAS"; }

void FSShutdown(void) { Unmount(); }

bool FSIsMounted(void) { return card.programOnly || (!card.gone && card.rootfd >= 0 && card.cwdfd >= 0); }

// ---- the media -------------------------------------------------------------------------

namespace {
const std::string &CardDir(void) { return card.attached ? card.dir : g_board_options.card_dir; }

// The card-detect switch as the folder sets it (RD4 high: no card).
void DetectSwitch(void) {
  if (!card.attached && SocketHasCard()) BoardCardDetect(!card.gone);
}

// The folder there, and the one that is mounted if one is.
bool FolderThere(void) {
  struct stat st, m;
  if (stat(CardDir().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return card.rootfd < 0 || (fstat(card.rootfd, &m) == 0 && m.st_dev == st.st_dev && m.st_ino == st.st_ino);
}

void LookNow(void) {
  card.looked = true;
  card.lookedAt = g_board_now;
  bool gone = !FolderThere();
  if (gone == card.gone) return;
  card.gone = gone;
  DetectSwitch();
}
}  // namespace

// The socket's switches: RD4 is pulled low by a card, RD5 is high when the
// card's tab is set to protect it.
static bool CardDetected(void) { return !card.gone && (card.attached ? card.present : PinLevel(PORT_D, 4) == 0); }
unsigned char MDD_SDSPI_MediaDetect(void) {
  LookAtFolder(false);
  bool in = CardDetected();
  return in || ProgramWithoutCard(in) ? 1 : 0;
}
unsigned char MDD_SDSPI_WriteProtectState(void) {
  if (card.attached) return card.protect ? 1 : 0;
  return PinLevel(PORT_D, 5) == 1 ? 1 : 0;
}

// A reset or a switch-off writes out and closes whatever is open; after a
// reset the command-line program is there to be read again, and a card
// that is out stays out.
static void FSPowerUp(void) {
  FSShutdown();
  card.programRead = false;
  DetectSwitch();
}

static void FSBoardHooks(void) {
  static bool done = false;
  if (done) return;
  done = true;
  BoardAtPowerUp(FSPowerUp);
  BoardAtSwitchOff(FSShutdown);
}

int FSInit(void) {
  Unmount();
  return MountCard();
}

namespace {
int MountCard(void) {
  if (!card.attached) {
    FSBoardHooks();
    card.dir = g_board_options.card_dir;
    card.present = CardDetected();
    card.protect = MDD_SDSPI_WriteProtectState();
  }
  if (!card.present) {
    if (!ProgramWithoutCard(false)) return Fail(CE_NOT_PRESENT), 0;
    card.programOnly = true;   // no folder: nothing but the program can be opened
    Good();
    return 1;
  }
  card.rootfd = open(card.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (card.rootfd < 0) {
    LookAtFolder(true);
    return Fail(card.gone ? CE_NOT_PRESENT : CE_NOT_FORMATTED), 0;
  }
  card.cwdfd = dup(card.rootfd);
  if (card.cwdfd < 0) {
    Unmount();
    return Fail(CE_INIT_ERROR), 0;
  }
  Good();
  return 1;
}
}  // namespace

int FSerror(void) { return card.lasterror; }

int SetClockVars(unsigned int year, unsigned char month, unsigned char day,
                 unsigned char hour, unsigned char minute, unsigned char second) {
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31 ||
      hour > 23 || minute > 59 || second > 59)
    return -1;
  card.clock = {};
  card.clock.tm_year = (int)year - 1900;
  card.clock.tm_mon = month - 1;
  card.clock.tm_mday = day;
  card.clock.tm_hour = hour;
  card.clock.tm_min = minute;
  card.clock.tm_sec = second;
  card.clockset = true;
  return 0;
}

// ---- files --------------------------------------------------------------------------------

FSFILE *FSfopen(const char *fileName, const char *mode) {
  if (!Mounted()) return nullptr;
  bool rd = strcmp(mode, "r") == 0, wr = strcmp(mode, "w") == 0, ap = strcmp(mode, "a") == 0;
  if (!rd && !wr && !ap) return Fail(CE_INVALID_ARGUMENT), nullptr;
  FSFILE *f = nullptr;
  for (FSFILE &g : card.files)
    if (!g.used) {
      f = &g;
      break;
    }
  if (!f) return Fail(CE_TOO_MANY_FILES_OPEN), nullptr;

  int dirfd = -1, fd = -1;
  std::string name, beside;
  if (rd && IsStartupFile(fileName)) {
    fd = open(StartupPath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Fail(CE_FILE_NOT_FOUND), nullptr;
    name = STARTUP_FILE_NAME;
  } else {
    if (!FSNormaliseName(fileName, name)) return Fail(CE_INVALID_FILENAME), nullptr;
    if (!rd && !Writable()) return nullptr;
    name = FSHostName(card.cwdfd, name);
    Stat st = StatAt(card.cwdfd, name);
    if (st.other) return Fail(CE_INVALID_FILENAME), nullptr;
    if (st.isdir) return Fail(rd ? CE_FILE_NOT_FOUND : CE_FILENAME_EXISTS), nullptr;
    if (rd && !st.exists) return Fail(CE_FILE_NOT_FOUND), nullptr;
    if (!rd && st.exists && st.readonly) return Fail(CE_READONLY), nullptr;
    if (wr && st.exists) {
      fd = OpenBeside(name, beside);
    } else {
      // A file being rewritten is read as far as it has been written.
      const FSFILE *w = rd ? Rewriting(name) : nullptr;
      int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
      flags |= rd ? O_RDONLY : (O_WRONLY | O_CREAT | (wr ? O_TRUNC : 0));
      fd = openat(card.cwdfd, w ? w->beside : name.c_str(), flags, 0666);
    }
    if (fd < 0) return Fail(ErrnoCode(errno, !rd)), nullptr;
    dirfd = dup(card.cwdfd);
  }
  struct stat sb;
  if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    close(fd);
    if (!beside.empty()) unlinkat(dirfd, beside.c_str(), 0);
    if (dirfd >= 0) close(dirfd);
    return Fail(CE_INVALID_FILENAME), nullptr;
  }
  // The same file still open for writing: what it holds goes out first, so
  // this handle sees every byte written so far.
  for (FSFILE &g : card.files) {
    struct stat gs;
    if (g.used && g.dirty && fstat(g.fd, &gs) == 0 && gs.st_dev == sb.st_dev && gs.st_ino == sb.st_ino) {
      Flush(&g);
      fstat(fd, &sb);
    }
  }
  f->used = true;
  f->canread = rd;
  f->canwrite = !rd;
  f->written = false;
  f->fd = fd;
  f->dirfd = dirfd;
  snprintf(f->name, sizeof f->name, "%s", name.c_str());
  snprintf(f->beside, sizeof f->beside, "%s", beside.c_str());
  f->failed = false;
  f->size = sb.st_size;
  f->pos = ap ? f->size : 0;
  f->bufpos = f->pos;
  f->buflen = 0;
  f->dirty = false;
  Good();
  return f;
}

int FSfclose(FSFILE *fo) {
  if (!ValidHandle(fo)) return -1;
  Good();
  return CloseHandle(fo);
}

namespace {
// The bytes held from the position on, as far as the file goes, reading
// ahead from the host when the position is outside what is held; 0 at the
// end, or on a failure (reported).
long long Held(FSFILE *f) {
  if (f->pos >= f->size) return 0;
  while (f->pos < f->bufpos || f->pos >= f->bufpos + f->buflen) {
    if (!Flush(f)) return 0;
    f->bufpos = f->pos;
    ssize_t r = pread(f->fd, f->buf, kReadAhead, f->pos);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      Fail(r < 0 ? ErrnoCode(errno, false) : CE_BAD_SECTOR_READ);
      f->buflen = 0;
      return 0;
    }
    f->buflen = (int)r;
  }
  long long k = f->bufpos + f->buflen - f->pos;
  return k < f->size - f->pos ? k : f->size - f->pos;
}
}  // namespace

size_t FSfread(void *ptr, size_t size, size_t n, FSFILE *f) {
  if (!ValidHandle(f)) return 0;
  if (!f->canread) return Fail(CE_WRITEONLY), 0;
  Good();
  unsigned char *out = (unsigned char *)ptr;
  size_t want = size * n, got = 0;
  while (got < want) {
    // What the sector holds, as far as the file and the request go, at once.
    long long k = Held(f);
    if (k == 0) break;
    if (k > (long long)(want - got)) k = (long long)(want - got);
    memcpy(out + got, f->buf + (f->pos - f->bufpos), (size_t)k);
    got += (size_t)k;
    f->pos += k;
  }
  return size == 1 ? got : size ? got / size : 0;   // bytes, but for a rare caller
}

size_t FSfpeek(FSFILE *f, const unsigned char **data) {
  if (!ValidHandle(f)) return 0;
  if (!f->canread) return Fail(CE_WRITEONLY), 0;
  Good();
  long long k = Held(f);
  *data = k ? f->buf + (f->pos - f->bufpos) : f->buf;
  return (size_t)k;
}

size_t FSfwrite(const void *ptr, size_t size, size_t n, FSFILE *f) {
  if (!ValidHandle(f)) return 0;
  if (!f->canwrite) return Fail(CE_READONLY), 0;
  if (!Writable()) return 0;
  Good();
  const unsigned char *in = (const unsigned char *)ptr;
  size_t want = size * n, put = 0;
  while (put < want) {
    if (f->pos >= 0xFFFFFFFFLL) {   // a FAT file ends at 4 GB
      Fail(CE_DISK_FULL);
      f->failed = true;
      break;
    }
    long long at = f->pos - f->bufpos;
    if (at < 0 || at > f->buflen || at >= FS_SECTOR_SIZE) {
      if (!Flush(f)) break;
      f->bufpos = f->pos;
      f->buflen = 0;
      at = 0;
    }
    // As much as this sector takes at once; into a full one (written back
    // after every byte) a byte at a time.
    long long k = f->buflen == FS_SECTOR_SIZE ? 1 : FS_SECTOR_SIZE - at;
    if (k > (long long)(want - put)) k = (long long)(want - put);
    if (k > 0xFFFFFFFFLL - f->pos) k = 0xFFFFFFFFLL - f->pos;
    size_t bytes = (size_t)k;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // Unbounded, the copy goes to the C library's, fast from the first
    // byte; GCC would make one of at most a sector a rep-prefixed move.
    asm("" : "+r"(bytes));
#endif
    memcpy(f->buf + at, in + put, bytes);
    put += (size_t)k;
    if (at + k > f->buflen) f->buflen = (int)(at + k);
    f->dirty = true;
    f->written = true;
    f->pos += k;
    if (f->pos > f->size) f->size = f->pos;
    if (f->buflen == FS_SECTOR_SIZE && !Flush(f)) {
      put--;   // the byte that filled the sector did not reach the card
      break;
    }
  }
  return size == 1 ? put : size ? put / size : 0;
}

int FSfeof(FSFILE *f) {
  if (!ValidHandle(f)) return 0;
  Good();
  return f->pos >= f->size ? 1 : 0;
}

long FSftell(FSFILE *f) {
  if (!ValidHandle(f)) return -1;
  Good();
  return (long)f->pos;
}

int FSfseek(FSFILE *f, long offset, int whence) {
  if (!ValidHandle(f)) return -1;
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : -1;
  if (base < 0) return Fail(CE_INVALID_ARGUMENT);
  long long to = base + offset;
  if (to < 0 || to > f->size) return Fail(CE_SEEK_ERROR);
  if (!Flush(f)) return -1;
  f->pos = to;
  Good();
  return 0;
}

int FSremove(const char *fileName) {
  if (!Mounted()) return -1;
  std::string name;
  if (!FSNormaliseName(fileName, name)) return Fail(CE_INVALID_FILENAME);
  name = FSHostName(card.cwdfd, name);
  Stat st = StatAt(card.cwdfd, name);
  if (st.other) return Fail(CE_INVALID_FILENAME);
  if (!st.exists) return Fail(CE_FILE_NOT_FOUND);
  if (st.isdir) return Fail(CE_DELETE_DIR);
  if (!Writable()) return -1;
  if (st.readonly) return Fail(CE_READONLY);
  if (unlinkat(card.cwdfd, name.c_str(), 0) != 0) return Fail(ErrnoCode(errno, true));
  Good();
  Changed();
  return 0;
}

// A C library without renameat2 (the web build's) leaves the refusing to
// the fallbacks.
static int RenameNoReplace(int dirfd, const char *from, const char *to) {
#ifdef RENAME_NOREPLACE
  return renameat2(dirfd, from, dirfd, to, RENAME_NOREPLACE);
#else
  (void)dirfd, (void)from, (void)to;
  errno = ENOSYS;
  return -1;
#endif
}

int FSrename(const char *fileName, FSFILE *fo) {
  if (!ValidHandle(fo)) return -1;
  std::string name;
  if (fo->dirfd < 0 || !FSNormaliseName(fileName, name)) return Fail(CE_INVALID_FILENAME);
  if (!Writable()) return -1;
  Stat there = StatAt(fo->dirfd, FSHostName(fo->dirfd, name));
  if (there.exists || there.other) return Fail(CE_FILENAME_EXISTS);   // a link counts too, and any spelling
  // Never replaces an entry, even one that appeared a moment ago; a folder
  // that can neither refuse a replacement nor link falls back to the check above.
  if (RenameNoReplace(fo->dirfd, fo->name, name.c_str()) != 0) {
    int e = errno;
    if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP) return Fail(ErrnoCode(e, true));
    if (linkat(fo->dirfd, fo->name, fo->dirfd, name.c_str(), 0) == 0) {
      unlinkat(fo->dirfd, fo->name, 0);
    } else if (errno == EEXIST) {
      return Fail(CE_FILENAME_EXISTS);
    } else if (renameat(fo->dirfd, fo->name, fo->dirfd, name.c_str()) != 0) {
      return Fail(ErrnoCode(errno, true));
    }
  }
  snprintf(fo->name, sizeof fo->name, "%s", name.c_str());
  Good();
  Changed();
  return 0;
}

// ---- directories ------------------------------------------------------------------------------

int FSchdir(char *path) {
  if (!Mounted()) return -1;
  std::vector<std::string> names;
  if (!ResolvePath(path, names)) return -1;
  int fd = OpenDir(names);
  if (fd < 0) return Fail(CE_DIR_NOT_FOUND);
  close(card.cwdfd);
  card.cwdfd = fd;
  card.cwd = names;
  Good();
  return 0;
}

int FSmkdir(char *path) {
  if (!Mounted()) return -1;
  std::vector<std::string> names;
  if (!ResolvePath(path, names)) return -1;
  if (names.empty()) return Fail(CE_DIR_NOT_FOUND);   // the root is there already
  if (!Writable()) return -1;
  // Missing directories on the way are made too.
  int fd = dup(card.rootfd);
  for (size_t i = 0; i < names.size() && fd >= 0; i++) {
    std::string host = FSHostName(fd, names[i]);
    const char *n = host.c_str();
    Stat st = StatAt(fd, host);
    if ((st.exists && !st.isdir) || st.other || (st.isdir && i + 1 == names.size())) {
      close(fd);
      return Fail(st.other ? CE_INVALID_FILENAME : CE_DIR_NOT_FOUND);
    }
    if (!st.exists && mkdirat(fd, n, 0777) != 0) {
      int e = errno;
      close(fd);
      return Fail(ErrnoCode(e, true));
    }
    int next = openat(fd, n, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  if (fd < 0) return Fail(CE_DIR_NOT_FOUND);
  close(fd);
  Good();
  Changed();
  return 0;
}

int FSrmdir(char *path, unsigned char rmsubdirs) {
  (void)rmsubdirs;   // only empty directories are removed here
  if (!Mounted()) return -1;
  std::vector<std::string> names;
  if (!ResolvePath(path, names)) return -1;
  if (names.empty()) return Fail(CE_DIR_NOT_EMPTY);
  // The current directory and those above it stay.
  if (names.size() <= card.cwd.size() && std::equal(names.begin(), names.end(), card.cwd.begin()))
    return Fail(CE_DIR_NOT_EMPTY);
  std::vector<std::string> parent(names.begin(), names.end() - 1);
  int fd = OpenDir(parent);
  if (fd < 0) return Fail(CE_DIR_NOT_FOUND);
  std::string host = FSHostName(fd, names.back());
  Stat st = StatAt(fd, host);
  int rc = 0;
  if (!st.isdir) {
    rc = Fail(CE_DIR_NOT_FOUND);
  } else if (!Writable()) {
    rc = -1;
  } else if (unlinkat(fd, host.c_str(), AT_REMOVEDIR) != 0) {
    rc = Fail(errno == EEXIST || errno == ENOTEMPTY ? CE_DIR_NOT_EMPTY : ErrnoCode(errno, true));
  } else {
    Good();
    Changed();
  }
  close(fd);
  return rc;
}

char *FSgetcwd(char *path, int numbchars) {
  if (!path || numbchars < 2) return Fail(CE_INVALID_ARGUMENT), nullptr;
  std::string s;
  for (const std::string &n : card.cwd) s += "\\" + n;
  if (s.empty()) s = "\\";
  snprintf(path, (size_t)numbchars, "%s", s.c_str());
  Good();
  return path;
}

// ---- searching ---------------------------------------------------------------------------------

static int NextMatch(SearchRec *rec) {
  while (rec->entry >= 0 && rec->entry < (int)card.found.size()) {
    const Card::Entry &e = card.found[rec->entry++];
    if (e.attr & ~rec->searchattr & (ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_VOLUME)) continue;
    snprintf(rec->filename, sizeof rec->filename, "%s", e.name.c_str());
    rec->attributes = e.attr;
    rec->filesize = e.size;
    rec->timestamp = e.stamp;
    Good();
    return 0;
  }
  return Fail(CE_FILE_NOT_FOUND);
}

int FindFirst(const char *fileName, unsigned int attr, SearchRec *rec) {
  rec->entry = -1;
  rec->searchattr = attr;
  card.found.clear();
  if (!Mounted()) return -1;
  if (IsStartupFile(fileName)) {
    struct stat st;
    if (stat(StartupPath().c_str(), &st) == 0 && S_ISREG(st.st_mode))
      card.found.push_back({STARTUP_FILE_NAME, ATTR_READ_ONLY | ATTR_ARCHIVE, (unsigned long)st.st_size, FatStamp(st.st_mtime)});
    rec->entry = 0;
    return NextMatch(rec);
  }
  std::string pattern;
  if (!FSNormalisePattern(fileName, pattern)) return Fail(CE_INVALID_FILENAME);
  struct stat here;
  if (fstat(card.cwdfd, &here) == 0 && here.st_nlink == 0) {   // removed on the PC: its folder too?
    LookAtFolder(true);
    if (!Mounted()) return -1;
  }
  // A fresh description: a dup would share (and exhaust) the read position.
  int fd = openat(card.cwdfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);
    return Fail(CE_BAD_SECTOR_READ);
  }
  if (!card.cwd.empty()) {   // a subdirectory's own two entries, as FAT keeps them
    if (FSNameMatches(pattern, ".")) card.found.push_back({".", ATTR_DIRECTORY, 0, 0});
    if (FSNameMatches(pattern, "..")) card.found.push_back({"..", ATTR_DIRECTORY, 0, 0});
  }
  // Each card name once, for the host entry FSHostName would pick; in name order.
  std::map<std::string, std::string> shown;
  while (struct dirent *de = readdir(d)) {
    std::string n;
    if (!FSCardName(de->d_name, n) || !FSNameMatches(pattern, n)) continue;
    auto it = shown.find(n);
    if (it == shown.end() || strcmp(de->d_name, it->second.c_str()) < 0) shown[n] = de->d_name;
  }
  for (const auto &[n, host] : shown) {
    Stat st = StatAt(dirfd(d), host);
    if (!st.exists) continue;
    unsigned char a = st.isdir ? ATTR_DIRECTORY : ATTR_ARCHIVE;
    if (st.readonly && !st.isdir) a |= ATTR_READ_ONLY;
    card.found.push_back({n, a, st.isdir ? 0ul : (unsigned long)std::min<long long>(st.size, 0xFFFFFFFFLL), FatStamp(st.mtime)});
  }
  closedir(d);
  rec->entry = 0;
  return NextMatch(rec);
}

int FindNext(SearchRec *rec) {
  if (!Mounted()) return -1;
  return NextMatch(rec);
}
