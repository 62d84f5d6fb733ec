// The BASIC heap: arrays, strings and serial rings share one fixed area of
// data RAM, so an allocation that does not fit fails exactly where it would
// on the board. First fit over address-ordered blocks; neighbouring free
// blocks are merged as the search passes them.
// Module: OVBasic.
#include <cstdint>
#include <cstring>
#include "Ondravel.h"
#include "Hal.h"

namespace {
struct Block {
  uint32_t size;   // bytes including this header, a multiple of 8
  uint32_t used;
};
constexpr uint32_t kHeader = sizeof(Block);
uint8_t *const kArena = DataRAM + RAM_HEAP_OFFSET;
constexpr uint32_t kArenaSize = HEAP_SIZE & ~7u;
bool Ready;
uint32_t FirstFree;   // no free block starts below this offset
int Live;             // blocks handed out and not given back

// String-sized blocks given back are kept aside for the next string (a
// temporary string is taken and given back in every statement that makes
// one); an allocation that finds no room gives them back for real first.
constexpr uint32_t kStringBlock = (STRINGSIZE + sizeof(Block) + 7) & ~7u;
uint32_t Quick[MAXTEMPSTRINGS];
int NQuick;

Block *At(uint32_t off) { return reinterpret_cast<Block *>(kArena + off); }

// The headers live in data RAM, where POKE can reach them: a walk never
// trusts one that cannot be right.
bool Sane(uint32_t off) {
  uint32_t size = At(off)->size;
  return size >= kHeader && (size & 7u) == 0 && size <= kArenaSize - off;
}

void Init() {
  At(0)->size = kArenaSize;
  At(0)->used = 0;
  FirstFree = 0;
  Live = 0;
  NQuick = 0;
  Ready = true;
}

void KeepFirstStringBlock() {
  At(0)->size = kStringBlock;
  At(0)->used = 1;
  At(kStringBlock)->size = kArenaSize - kStringBlock;
  At(kStringBlock)->used = 0;
  FirstFree = kStringBlock;
  Quick[NQuick++] = 0;
}

// The heap's only block, at its start, with the rest free: laid out already
// as emptying the heap and keeping that block (KeepFirstStringBlock) would.
bool KeptAlready(uint32_t off, int quick = NQuick) {
  return off == 0 && quick == 0 && FirstFree == kStringBlock && !At(kStringBlock)->used &&
         At(kStringBlock)->size == kArenaSize - kStringBlock;
}

void ReleaseQuick() {
  while (NQuick > 0) {
    uint32_t off = Quick[--NQuick];
    At(off)->used = 0;
    if (off < FirstFree) FirstFree = off;
  }
}

// The string block set aside last, cleared with plain vector stores in line
// (its callers keep an inlined fill of a known size from becoming a
// string-store instruction, slow to start on many processors); null when
// there is none.
// Its header was sane when it was set aside, but a POKE may have reached it
// since: then it stays out of use and the others go back to the search.
typedef unsigned long long Chunk __attribute__((vector_size(16), aligned(8), may_alias));
#if defined(__clang__)
#define KEEP_FILLS_IN_LINE __attribute__((no_builtin("memset")))
#else
#define KEEP_FILLS_IN_LINE __attribute__((optimize("no-tree-loop-distribute-patterns")))
#endif
inline void *TakeQuick() {
  if (NQuick == 0) return nullptr;
  Block *b = At(Quick[--NQuick]);
  if (b->size != kStringBlock || !b->used) {
    ReleaseQuick();
    return nullptr;
  }
  Live++;
  static_assert(STRINGSIZE % sizeof(Chunk) == 0, "a string is whole chunks");
  Chunk z = {0, 0}, *q = reinterpret_cast<Chunk *>(b + 1);
#pragma GCC unroll 16
  for (size_t i = 0; i < STRINGSIZE / sizeof(Chunk); i++) q[i] = z;
  return b + 1;
}
}  // namespace

// Allocates n zeroed bytes; null when they do not fit.
static void *HeapSearch(uint32_t n) {
  uint32_t need = (n + kHeader + 7) & ~7u;
  for (uint32_t off = FirstFree; off < kArenaSize;) {
    Block *b = At(off);
    if (!Sane(off)) return nullptr;
    if (b->used) {
      off += b->size;
      continue;
    }
    while (off + b->size < kArenaSize && !At(off + b->size)->used && Sane(off + b->size))
      b->size += At(off + b->size)->size;
    if (b->size >= need) {
      if (b->size - need >= 2 * kHeader) {
        Block *rest = At(off + need);
        rest->size = b->size - need;
        rest->used = 0;
        b->size = need;
      }
      b->used = 1;
      if (off == FirstFree) FirstFree = off + b->size;
      void *p = b + 1;
      memset(p, 0, b->size - kHeader);
      Live++;
      return p;
    }
    off += b->size;
  }
  return nullptr;
}

KEEP_FILLS_IN_LINE static void *HeapAlloc(uint32_t n) {
  if (!Ready) Init();
  if (n == STRINGSIZE) {
    if (void *p = TakeQuick()) return p;
  }
  void *p = HeapSearch(n);
  if (!p && NQuick > 0) {
    ReleaseQuick();
    p = HeapSearch(n);
  }
  return p;
}

void freememory(void *p) {
  uint8_t *q = static_cast<uint8_t *>(p);
  if (!Ready || q < kArena + kHeader || q >= kArena + kArenaSize) return;
  uint32_t off = (uint32_t)(q - kArena) - kHeader;
  bool sane = Sane(off);
  if (sane && !At(off)->used) return;   // given back already
  if (--Live == 0) {
    // Empty again: headers a POKE may have damaged are rebuilt. A string
    // block stays set aside where the next string would be placed anyway.
    bool string = sane && At(off)->size == kStringBlock;
    if (string && KeptAlready(off)) {
      Quick[NQuick++] = off;
      return;
    }
    Init();
    if (string) KeepFirstStringBlock();
    return;
  }
  if (!sane) return;   // a damaged block stays out of use until the heap is empty
  if (At(off)->size == kStringBlock && NQuick < MAXTEMPSTRINGS) {
    Quick[NQuick++] = off;   // stays marked in use until it is taken again or released
    return;
  }
  At(off)->used = 0;
  if (off < FirstFree) FirstFree = off;
}

// ---- temporary strings ----------------------------------------------------------------
// Every string a statement makes lives in a temporary string, all given back
// when the statement ends: getmemory(STRINGSIZE) blocks, taken from those set
// aside where there are any, with the same checks and counts as the general
// allocator's.

char *strtmp[MAXTEMPSTRINGS];
static int StrTmpUsed;   // used slots always form a prefix of strtmp

KEEP_FILLS_IN_LINE char *GetTempStringSpace(void) {
  if (StrTmpUsed >= MAXTEMPSTRINGS) error("Too many string expressions");
  char *p = static_cast<char *>(StackDepth <= STACK_DEPTH_LIMIT ? TakeQuick() : nullptr);
  if (p)
    HeapUsed += STRINGSIZE;
  else
    p = getmemory(STRINGSIZE);   // its checks and messages
  strtmp[StrTmpUsed++] = p;
  return p;
}

// A string block given back the way freememory's two commonest cases would:
// set aside, still marked in use, when others are live or when it is the
// heap's only block, kept where it is; false for any other case.
static inline bool SetAside(char *p, int &live, int &quick) {
  Block *b = reinterpret_cast<Block *>(p) - 1;
  if (b->size != kStringBlock || !b->used || quick >= MAXTEMPSTRINGS) return false;
  uint32_t off = (uint32_t)(reinterpret_cast<uint8_t *>(b) - kArena);
  if (live > 1) live--;
  else if (live == 1 && KeptAlready(off, quick)) live = 0;
  else return false;
  Quick[quick++] = off;
  return true;
}

[[gnu::noinline]] static void ClearTempStrings(int n) {
  HeapUsed -= n * STRINGSIZE;   // freememory leaves HeapUsed to its callers
  int live = Live, quick = NQuick;   // kept here between the rare calls out
  while (n > 0) {
    char *&p = strtmp[--n];
    if (!SetAside(p, live, quick)) {
      Live = live, NQuick = quick;
      freememory(p);
      live = Live, quick = NQuick;
    }
    p = nullptr;
  }
  Live = live, NQuick = quick;
  StrTmpUsed = 0;
}

// Most statements that make a string make one.
void ClearTempStringSpace(void) {
  if (StrTmpUsed == 1) {
    int live = Live, quick = NQuick;
    if (SetAside(strtmp[0], live, quick)) {
      Live = live, NQuick = quick;
      HeapUsed -= STRINGSIZE;
      strtmp[0] = nullptr;
      StrTmpUsed = 0;
      return;
    }
  }
  ClearTempStrings(StrTmpUsed);
}

char *getmemory(int size) {
  if (StackDepth > STACK_DEPTH_LIMIT) error("Stack overflow. Expression is too complex");
  void *p = size >= 0 ? HeapAlloc((uint32_t)size) : nullptr;
  if (!p) error("Out of memory");
  HeapUsed += size;
  return static_cast<char *>(p);
}
