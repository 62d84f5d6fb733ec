// The two keyword tables, built from the ordered lists in Keywords.h, and
// the lookups by name. The firmware's case-insensitive comparisons fold
// through one table so that the accented capitals of the keyboard's code
// page compare equal to their small letters.
// Module: OVBasic.
#include "OVBasic.h"

#define OV_ROW(id, name, type, prec, fn, first) {name, type, prec, fn},
const s_tokentbl tokentbl[] = {OV_TOKEN_TABLE(OV_ROW)};
const s_tokentbl commandtbl[] = {OV_COMMAND_TABLE(OV_ROW)};
#undef OV_ROW

int CommandTableSize, TokenTableSize;

// The flags of tokentbl by token byte, 0 for every byte that is no token.
struct TokenTypes {
  unsigned char t[256];
  constexpr TokenTypes() : t() {
    const unsigned char types[] = {
#define OV_ROW_TYPE(id, name, type, prec, fn, first) type,
        OV_TOKEN_TABLE(OV_ROW_TYPE)
#undef OV_ROW_TYPE
    };
    for (unsigned i = 0; i + 1 < sizeof(types); i++) t[0x80 + i] = types[i];   // the terminating row is no token
  }
};
static constexpr TokenTypes kTokenTypes;

void SetTokenTableSize(void) {
  CommandTableSize = (int)(sizeof(commandtbl) / sizeof(commandtbl[0]));
  TokenTableSize = (int)(sizeof(tokentbl) / sizeof(tokentbl[0]));
}

static constexpr unsigned char FoldByte(int c) {
  if (c >= 'A' && c <= 'Z') return (unsigned char)(c + 0x20);
  if ((c >= 0xC1 && c <= 0xC4) || (c >= 0xC6 && c <= 0xDA)) return (unsigned char)(c + 0x20);
  return (unsigned char)c;
}

static constexpr unsigned char ClassOf(int c) {
  bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  bool digit = c >= '0' && c <= '9';
  return (unsigned char)((alpha ? CC_ALPHA : 0) | (digit ? CC_DIGIT : 0) |
                         (alpha || digit || c == '_' || c == '.' ? CC_NAME : 0) |
                         (alpha || c == '_' ? CC_START : 0));
}

// A 256-byte table computed at compile time from a function of the byte.
template <unsigned char (*F)(int)>
struct ByteTable {
  unsigned char t[256];
  constexpr ByteTable() : t() {
    for (int i = 0; i < 256; i++) t[i] = F(i);
  }
};
static constexpr ByteTable<FoldByte> kFold;
static constexpr ByteTable<ClassOf> kClass;

#define B8(T, i) T.t[i], T.t[i + 1], T.t[i + 2], T.t[i + 3], T.t[i + 4], T.t[i + 5], T.t[i + 6], T.t[i + 7]
#define B64(T, i) B8(T, i), B8(T, i + 8), B8(T, i + 16), B8(T, i + 24), B8(T, i + 32), B8(T, i + 40), B8(T, i + 48), B8(T, i + 56)
#define B256(T) B64(T, 0), B64(T, 64), B64(T, 128), B64(T, 192)
const unsigned char casefold[256] = {B256(kFold)};
const unsigned char ovctype[256] = {B256(kClass)};
const unsigned char tokentype[256] = {B256(kTokenTypes)};
#undef B256
#undef B64
#undef B8

int strcasecmp(const char *s1, const char *s2) noexcept {
  const unsigned char *a = (const unsigned char *)s1, *b = (const unsigned char *)s2;
  while (casefold[*a] == casefold[*b]) {
    if (*a == 0) return 0;
    a++, b++;
  }
  return casefold[*a] - casefold[*b];
}

int strncasecmp(const char *s1, const char *s2, size_t n) noexcept {
  const unsigned char *a = (const unsigned char *)s1, *b = (const unsigned char *)s2;
  for (; n; n--, a++, b++) {
    if (casefold[*a] != casefold[*b]) return casefold[*a] - casefold[*b];
    if (*a == 0) return 0;
  }
  return 0;
}

static int FindRow(const s_tokentbl *tbl, int size, const char *name) {
  for (int i = 0; i < size - 1; i++)
    if (strcasecmp(tbl[i].name, name) == 0) return i;
  return -1;
}

int tokenvalue(const char *name) {
  int i = FindRow(tokentbl, TokenTableSize, name);
  if (i < 0) error("Internal fault while searching token table (sorry)");
  return i;
}

int commandvalue(const char *name) {
  int i = FindRow(commandtbl, CommandTableSize, name);
  if (i < 0) error("Internal fault while searching command table (sorry)");
  return i;
}
