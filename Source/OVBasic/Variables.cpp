// The variable table: every scalar and array, found or created by name.
// Each entry also keeps a hash of its folded name so that the scan of up to
// 250 entries compares names only where they can be equal.
// Module: OVBasic.
#include <cstdint>
#include <cstring>
#include "Memo.h"

s_vartbl vartbl[MAXVARS];
int varcnt, VarIndex, OptionBase, DimUsed, HeapUsed;
// Runs parallel to vartbl. Erasing an entry leaves its hash behind, so a hash means something only
// while the entry's type is nonzero.
static uint32_t VarHash[MAXVARS];

#define T_NBR 1
#define T_STR 2

int vartype(char *p) {
  while (*p == ' ') p++;
  if (!IsNameStart(*p)) return -1;
  while (IsNameChar(*p)) p++;
  return *p == '$' ? T_STR : T_NBR;
}

// Steps over a reference without looking it up or evaluating its subscripts. Where no name starts,
// it returns the position after the spaces.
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

// Each dims value is an upper bound and a zero ends the list. With OptionBase 0, a numeric array
// of bounds 3 and 4 has 4 * 5 = 20 elements, so 80 bytes; a scalar counts as one element.
long ArrayBytes(const s_vartbl &v) {
  long elements = 1;
  for (int d = 0; d < MAXDIM && v.dims[d]; d++) elements *= v.dims[d] - OptionBase + 1;
  return elements * (v.type == T_STR ? STRINGSIZE : (int)sizeof(float));
}

// Entries first to first + n - 1 stop being variables, their storage given
// back in turn: the one way a name loses its entry, so the one place the
// variables change.
void EraseVariables(int first, int n) {
  if (n <= 0) return;
  for (int i = first; i < first + n; i++) {
    s_vartbl &v = vartbl[i];
    if (forindex) {   // a loop on this variable, or on an element of it, ends with it
      // A numeric scalar's value sits inside its table entry, an array's elements in its heap
      // block, so the address range to search differs.
      const char *from = (const char *)&v, *to = (const char *)(&v + 1);
      bool scalar = v.dims[0] == 0;
      if (!scalar) {
        from = v.val.s;
        to = from + ArrayBytes(v);
      }
      ForgetLoopsIn(from, to, scalar);
    }
    if (v.type == T_STR || v.dims[0] != 0) freememory(v.val.s);
    memset(&v, 0, sizeof(v));
  }
  // Entries erased below the top stay as holes of type 0, which SearchVariables fills again.
  if (first + n == varcnt) varcnt = first;
  VariablesChanged();
}

void clearvars(void) {
  // Must come before OptionBase is reset, because ArrayBytes works out the sizes of the arrays
  // being erased from it.
  EraseVariables(0, varcnt);
  ClearTempStringSpace();
  OptionBase = 0;
  DimUsed = 0;
  HeapUsed = 0;
}

void *SearchVariables(char *p, int action, char **endp, int *typep) {
  if (StackDepth > STACK_DEPTH_LIMIT) error("Stack overflow. Expression is too complex");
  while (*p == ' ') p++;
  if (!IsNameStart(*p)) error("Variable not found");

  char name[MAXVARLEN + 2];
  int len = 0, type = T_NBR;
  uint32_t hash = 2166136261u;
  auto put = [&](char c) {
    if (len >= MAXVARLEN) error("Variable name too long");
    name[len++] = c;
    // Hashing the folded character gives names that differ only in case the same hash, as the
    // strcasecmp below requires.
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
    // The bracket becomes part of the stored name, so A and A( are separate variables.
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
    // The commas are arguments too: two subscripts give argc 3, and an even count means one is
    // missing.
    if ((argc & 1) == 0) error("Invalid array dimension");
    nsub = argc / 2 + 1;
    // Stopping at MAXDIM - 1 subscripts keeps a zero at the end of dims.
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
    // The first subscript varies fastest. For bounds 3 and 4 with base 0, element (2,1) gives 1,
    // then 1 * 4 + 2 = 6.
    long offset = 0;
    for (int k = nsub - 1; k >= 0; k--) {
      if (sub[k] > v.dims[k] || sub[k] < OptionBase) error("Array index out of bounds");
      offset = offset * (v.dims[k] - OptionBase + 1) + (sub[k] - OptionBase);
    }
    return type == T_STR ? (void *)(v.val.s + offset * STRINGSIZE) : (void *)(v.val.fa + offset);
  }

  // Both no-create exits come before the table is touched, so a failed lookup leaves no entry.
  if (action & V_NOFIND_ERR) error("Cannot find variable");
  if (action & V_NOFIND_NULL) return nullptr;
  if (nsub && !(action & V_DIM_VAR)) error("Array must be dimensioned first");
  if (slot == varcnt && varcnt >= MAXVARS) error("Out of memory");
  if (slot == varcnt) varcnt++;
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
  // When creating, the subscripts are the upper bounds. A string scalar also passes through here,
  // as one element of STRINGSIZE bytes.
  long long elements = 1;
  for (int k = 0; k < nsub; k++) {
    if (sub[k] <= OptionBase) {
      EraseVariables(slot, 1);
      error("Invalid dimension");
    }
    if (sub[k] > 32767) {   // a bound that cannot be stored could never be allocated either
      EraseVariables(slot, 1);
      error("Out of memory");
    }
    v.dims[k] = (short)sub[k];
    elements *= sub[k] - OptionBase + 1;
    // Clamping keeps the product from overflowing over many dimensions, yet leaves it large enough
    // to fail the size check below.
    if (elements > HEAP_SIZE) elements = HEAP_SIZE + 1;
  }
  long long bytes = elements * (type == T_STR ? STRINGSIZE : (int)sizeof(float));
  if (bytes > HEAP_SIZE) {
    EraseVariables(slot, 1);
    error("Out of memory");
  }
  char *mem;
  // The entry is already in the table, so when the allocation throws it is erased before the error
  // travels on; otherwise a name without storage would remain.
  try {
    mem = getmemory((int)bytes);
  } catch (MarkJump &) {
    EraseVariables(slot, 1);
    throw;
  }
  v.val.s = mem;
  return mem;
}
