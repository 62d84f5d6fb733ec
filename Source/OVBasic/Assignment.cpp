// LET, written or implied: the statement loop sends every statement that
// does not start with a command token here.
#include "TextCache.h"

void cmd_let(void) {
  char *p = cmdline;
  const char eq = TKN(T_EQUAL);
  while (*p && *p != eq) p++;
  if (*p == 0) error("Unknown command");
  char *end;
  int type;
  void *v;
  if (const VarCacheEntry *e = CachedScalar(cmdline)) {
    VarIndex = e->idx;
    type = e->type;
    v = e->addr;
  } else {
    v = findvarref(cmdline, V_FIND, &end, &type);
  }
  if (type == 2)
    Vstrcpy((char *)v, getstring(p + 1));
  else
    *(float *)v = getnumber(p + 1);
}
