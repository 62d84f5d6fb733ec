// 8.3 names: validation, upper-casing, the wildcard match, and which host
// entry a card name stands for.
#include "FSNames.h"
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static bool ShortNameChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= '0' && c <= '9') return true;
  return c != 0 && strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

static bool Normalise(const char *in, std::string &out, bool wild) {
  std::string s;
  int base = 0, ext = -1;
  for (const char *p = in; *p; p++) {
    unsigned char c = (unsigned char)*p;
    if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
    if (c == '.') {
      if (ext >= 0) return false;
      ext = 0;
    } else if (ShortNameChar(c) || (wild && (c == '*' || c == '?'))) {
      if (ext >= 0) {
        if (++ext > 3) return false;
      } else if (++base > 8) {
        return false;
      }
    } else {
      return false;
    }
    s += (char)c;
  }
  if (base == 0) return false;
  if (ext == 0) s.pop_back();   // "NAME." is NAME
  out = s;
  return true;
}

bool FSNormaliseName(const char *in, std::string &out) { return Normalise(in, out, false); }
bool FSNormalisePattern(const char *in, std::string &out) { return Normalise(in, out, true); }

// The 11-character directory form: name padded to 8, extension to 3, with a
// star filling the rest of its field with question marks.
static std::string Padded(const std::string &s, bool pattern) {
  std::string base = s, ext;
  size_t dot = s.find('.');
  if (s == "." || s == "..") {
    dot = std::string::npos;
  } else if (dot != std::string::npos) {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  } else if (pattern && !s.empty() && s.back() == '*') {
    ext = "*";   // "NAME*" with no dot matches any extension too
  }
  auto field = [&](const std::string &f, size_t width) {
    std::string r;
    for (char c : f) {
      if (r.size() >= width) break;
      if (pattern && c == '*') {
        r.append(width - r.size(), '?');
        break;
      }
      r += c;
    }
    r.append(width - r.size(), ' ');
    return r;
  };
  return field(base, 8) + field(ext, 3);
}

bool FSNameMatches(const std::string &pattern, const std::string &name) {
  std::string p = Padded(pattern, true), n = Padded(name, false);
  for (size_t i = 0; i < 11; i++)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

bool FSCardName(const char *host, std::string &card) {
  std::string n;
  if (!Normalise(host, n, false) || n.size() != strlen(host)) return false;   // only the case may differ
  card = n;
  return true;
}

std::string FSHostName(int dirfd, const std::string &card) {
  // The upper-case entry sorts before every other spelling: take it unread.
  struct stat st;
  if (fstatat(dirfd, card.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return card;
  // A fresh description: a dup would share (and exhaust) the read position.
  int fd = openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) close(fd);
    return card;
  }
  std::string best;
  while (struct dirent *de = readdir(d))
    if (FSSameName(de->d_name, card.c_str()) && (best.empty() || strcmp(de->d_name, best.c_str()) < 0))
      best = de->d_name;
  closedir(d);
  return best.empty() ? card : best;
}

bool FSSameName(const char *a, const char *b) {
  for (;; a++, b++) {
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x >= 'a' && x <= 'z') x = (unsigned char)(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = (unsigned char)(y - 'a' + 'A');
    if (x != y) return false;
    if (!x) return true;
  }
}
