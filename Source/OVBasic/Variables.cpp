// The variable table: every scalar and array, found or created by name.
// Each entry also keeps a hash of its folded name so that the scan of up to
// 250 entries compares names only where they can be equal.
// Module: OVBasic.
#include <cstdint>
#include <cstring>
#include "TextCache.h"

s_vartbl vartbl[MAXVARS];
int varcnt, VarIndex, OptionBase, DimUsed, HeapUsed;
static uint32_t VarHash[MAXVARS];

// Scalar references met in program text (program memory or the typed line)
// remember the entry they found, keyed by the address of the reference
// (TextCache.h); an entry erased since is caught by its type.
unsigned VarGeneration;
VarCacheEntry VarCache[VAR_CACHE_SIZE];
static inline VarCacheEntry &CacheSlot(const char *p) { return VarCache[TextSlot(p, VAR_CACHE_SIZE)]; }

#define T_NBR 1
#define T_STR 2

int vartype(char *p) {
  while (*p == ' ') p++;
  if (!IsNameStart(*p)) return -1;
  while (IsNameChar(*p)) p++;
  return *p == '$' ? T_STR : T_NBR;
}

char *skipvar(char *p) {
  while (*p == ' ') p++;
  if (!IsNameStart(*p)) return p;
  char *start = p;
  while (IsNameChar(*p)) p++;
  if (*p == '$') p++;
  if (p - start > MAXVARLEN) error("Variable name too long");
  if (*p == '(') p = getclosebracket(p + 1) + 1;
  return p;
}

void clearvars(void) {
  for (int i = 0; i < varcnt; i++) {
    if (vartbl[i].type == T_STR || vartbl[i].dims[0] != 0) freememory(vartbl[i].val.s);
    memset(&vartbl[i], 0, sizeof(vartbl[i]));
  }
  ClearTempStringSpace();
  varcnt = 0;
  VarGeneration++;
  OptionBase = 0;
  DimUsed = 0;
  HeapUsed = 0;
}

// Gives back a half-made entry whose storage could not be allocated, so no
// entry is ever left pointing at nothing.
static void DropEntry(int i) {
  VarGeneration++;
  memset(&vartbl[i], 0, sizeof(vartbl[i]));
  if (i == varcnt - 1) varcnt--;
}

static void *FindSlow(char *p, int action, char **end, int *type);

// The subscript text of a reference to a one-dimensional array, when
// evaluating it in place gives what the general path gives (which first
// splits it at commas and squeezes out its spaces): no comma, no quote, and
// no space between two characters that a squeeze would join.
char *PlainSubscript(char *p) {
  while (*p == ' ') p++;
  while (IsNameChar(*p)) p++;
  if (*p == '$') p++;
  if (*p != '(') return nullptr;
  char *sub = p + 1, *q = sub;
  int depth = 1;
  char prev = '(';
  for (;; q++) {
    unsigned char c = (unsigned char)*q;
    if (c == 0 || c == ',' || c == '"') return nullptr;
    if (c == ')' && --depth == 0) return sub;
    if (c == '(' || IsFunctionTkn((char)c)) depth++;
    if (c == ' ') {
      char *r = q;
      while (*r == ' ') r++;
      if ((IsNameChar(prev) || prev == '$') && (IsNameChar(*r) || *r == '$')) return nullptr;
      continue;
    }
    prev = (char)c;
  }
}

void *ElementAt(int idx, int type, char *sub) {
  if (StackDepth > STACK_DEPTH_LIMIT) error("Stack overflow. Expression is too complex");
  int i;
  const VarCacheEntry *sv = CachedScalar(sub);
  const char *after = sv ? sv->end : nullptr;
  while (after && *after == ' ') after++;
  if (sv && sv->type == T_NBR && *after == ')' && StackDepth + 2 <= STACK_DEPTH_LIMIT) {
    i = OVround(*(float *)sv->addr);   // the subscript is one remembered variable
  } else {
    StackDepth++;
    i = getinteger(sub);
    StackDepth--;
  }
  if (i < OptionBase) error("Invalid array dimension");
  s_vartbl &v = vartbl[idx];
  if (i > v.dims[0]) error("Array index out of bounds");
  VarIndex = idx;
  return type == T_STR ? (void *)(v.val.s + (i - OptionBase) * STRINGSIZE) : (void *)(v.val.fa + (i - OptionBase));
}

// A short scalar name met in a copy of the text (a function's argument, a
// split item) is found by its folded spelling: up to 8 characters, "$"
// included, packed into one word.
struct NameCacheEntry {
  uint64_t key;
  unsigned vgen;
  int idx;
};
#define NAME_CACHE_SIZE 256
static NameCacheEntry NameCache[NAME_CACHE_SIZE];

static void *FindByName(char *p, int action, char **end, int *type) {
  char *q = p;
  while (*q == ' ') q++;
  uint64_t key = 0;
  int n = 0;
  while (IsNameChar(*q) && n < 8) key = (key << 8) | casefold[(unsigned char)*q++], n++;
  if (*q == '$' && n < 8) key = (key << 8) | '$', n++, q++;
  if (n == 0 || IsNameChar(*q) || *q == '$' || *q == '(') return FindSlow(p, action, end, type);
  NameCacheEntry &e = NameCache[(key * 0x9E3779B97F4A7C15ull) >> 56];
  if (e.key == key && e.vgen == VarGeneration && vartbl[e.idx].type) {
    s_vartbl &v = vartbl[e.idx];
    VarIndex = e.idx;
    *end = q;
    *type = v.type;
    return v.type == T_STR ? (void *)v.val.s : (void *)&v.val.f;
  }
  void *addr = FindSlow(p, action, end, type);
  e = {key, VarGeneration, VarIndex};
  return addr;
}

void *findvarref(char *p, int action, char **end, int *type) {
  if ((action == V_FIND || action == V_NOFIND_ERR) && InProgramText(p)) {
    VarCacheEntry &e = CacheSlot(p);
    if (e.p == p && e.pgen == ProgramGeneration && e.vgen == VarGeneration && vartbl[e.idx].type) {
      *end = e.end;
      *type = e.type;
      if (e.sub) return ElementAt(e.idx, e.type, e.sub);
      VarIndex = e.idx;
      return e.addr;
    }
    void *addr = FindSlow(p, action, end, type);
    const s_vartbl &v = vartbl[VarIndex];
    if (v.dims[0] == 0) {
      e = {p, ProgramGeneration, VarGeneration, VarIndex, *type, addr, *end, nullptr};
    } else if (v.dims[1] == 0) {
      if (char *sub = PlainSubscript(p)) e = {p, ProgramGeneration, VarGeneration, VarIndex, *type, nullptr, *end, sub};
    }
    return addr;
  }
  if (action == V_FIND || action == V_NOFIND_ERR) return FindByName(p, action, end, type);
  return FindSlow(p, action, end, type);
}

void *findvar(char *p, int action) {
  char *end;
  int type;
  return findvarref(p, action, &end, &type);
}

static void *FindSlow(char *p, int action, char **endp, int *typep) {
  if (StackDepth > STACK_DEPTH_LIMIT) error("Stack overflow. Expression is too complex");
  while (*p == ' ') p++;
  if (!IsNameStart(*p)) error("Variable not found");

  char name[MAXVARLEN + 2];
  int len = 0, type = T_NBR;
  uint32_t hash = 2166136261u;
  auto put = [&](char c) {
    if (len >= MAXVARLEN) error("Variable name too long");
    name[len++] = c;
    hash = (hash ^ casefold[(unsigned char)c]) * 16777619u;
  };
  while (IsNameChar(*p)) put(*p++);
  if (*p == '$') {
    put(*p++);
    type = T_STR;
  }

  int nsub = 0;
  int sub[MAXDIM] = {0};
  *typep = type;
  *endp = p;
  if (*p == '(') {
    put('(');
    char *close = getclosebracket(p + 1);
    *endp = close + 1;
    char text[STRINGSIZE];
    size_t n = (size_t)(close - (p + 1));
    if (n >= sizeof(text)) error("Invalid array dimension");
    memcpy(text, p + 1, n);
    text[n] = 0;
    char *tp = text;
    char argbuf[STRINGSIZE * 2];
    char *argv[16];
    int argc;
    StackDepth++;
    makeargs(&tp, 16, argbuf, argv, &argc, ",");
    if ((argc & 1) == 0) error("Invalid array dimension");
    nsub = argc / 2 + 1;
    if (nsub >= MAXDIM) error("Too many dimensions");
    for (int i = 0; i < nsub; i++) {
      sub[i] = getinteger(argv[i * 2]);
      if (sub[i] < OptionBase) error("Invalid array dimension");
    }
    StackDepth--;
  }
  name[len] = 0;

  int slot = varcnt;
  for (int i = 0; i < varcnt; i++) {
    s_vartbl &v = vartbl[i];
    if (v.type == 0) {
      slot = i;
      continue;
    }
    if (VarHash[i] != hash || strcasecmp(v.name, name) != 0) continue;
    VarIndex = i;
    if (v.dims[0] == 0) return type == T_STR ? (void *)v.val.s : (void *)&v.val.f;
    if (action & V_DIM_VAR) error("Cannot re dimension array");
    int ndims = 0;
    while (ndims < MAXDIM && v.dims[ndims]) ndims++;
    if (ndims != nsub) error("Number of dimensions");
    long offset = 0;
    for (int k = nsub - 1; k >= 0; k--) {
      if (sub[k] > v.dims[k] || sub[k] < OptionBase) error("Array index out of bounds");
      offset = offset * (v.dims[k] - OptionBase + 1) + (sub[k] - OptionBase);
    }
    return type == T_STR ? (void *)(v.val.s + offset * STRINGSIZE) : (void *)(v.val.fa + offset);
  }

  if (action & V_NOFIND_ERR) error("Cannot find variable");
  if (action & V_NOFIND_NULL) return nullptr;
  if (nsub && !(action & V_DIM_VAR)) error("Array must be dimensioned first");
  if (slot == varcnt && varcnt >= MAXVARS) error("Out of memory");
  if (slot == varcnt)
    varcnt++;
  else
    VarGeneration++;   // a freed entry gets a new owner
  VarIndex = slot;
  s_vartbl &v = vartbl[slot];
  memset(&v, 0, sizeof(v));
  strcpy(v.name, name);
  v.type = (char)type;
  VarHash[slot] = hash;
  if (type == T_NBR && nsub == 0) {
    v.val.f = 0;
    return &v.val.f;
  }
  long long elements = 1;
  for (int k = 0; k < nsub; k++) {
    if (sub[k] <= OptionBase) {
      DropEntry(slot);
      error("Invalid dimension");
    }
    if (sub[k] > 32767) {   // a bound that cannot be stored could never be allocated either
      DropEntry(slot);
      error("Out of memory");
    }
    v.dims[k] = (short)sub[k];
    elements *= sub[k] - OptionBase + 1;
    if (elements > HEAP_SIZE) elements = HEAP_SIZE + 1;
  }
  long long bytes = elements * (type == T_STR ? STRINGSIZE : (int)sizeof(float));
  if (bytes > HEAP_SIZE) {
    DropEntry(slot);
    error("Out of memory");
  }
  char *mem;
  try {
    mem = getmemory((int)bytes);
  } catch (MarkJump &) {
    DropEntry(slot);
    throw;
  }
  v.val.s = mem;
  return mem;
}
