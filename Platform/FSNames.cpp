// 8.3 names: validation, upper-casing and the wildcard match.
#include "FSNames.h"
#include <cstring>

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

bool FSSameName(const char *a, const char *b) {
  for (;; a++, b++) {
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x >= 'a' && x <= 'z') x = (unsigned char)(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = (unsigned char)(y - 'a' + 'A');
    if (x != y) return false;
    if (!x) return true;
  }
}
