// The BASIC heap: arrays, strings and serial rings share one fixed area of
// data RAM, so an allocation that does not fit fails exactly where it would
// on the board. First fit over address-ordered blocks; neighbouring free
// blocks are merged as the search passes them.
#include <cstdint>
#include <cstring>
#include "Ondravel.h"
#include "Board.h"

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
  Ready = true;
}
}  // namespace

// Allocates n zeroed bytes; null when they do not fit.
static void *HeapAlloc(uint32_t n) {
  if (!Ready) Init();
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

void freememory(void *p) {
  uint8_t *q = static_cast<uint8_t *>(p);
  if (!Ready || q < kArena + kHeader || q >= kArena + kArenaSize) return;
  uint32_t off = (uint32_t)(q - kArena) - kHeader;
  if (!At(off)->used) return;
  At(off)->used = 0;
  if (off < FirstFree) FirstFree = off;
  if (--Live == 0) Init();   // empty again: headers a POKE may have damaged are rebuilt
}

char *getmemory(int size) {
  if (StackDepth > STACK_DEPTH_LIMIT) error("Stack overflow. Expression is too complex");
  void *p = size >= 0 ? HeapAlloc((uint32_t)size) : nullptr;
  if (!p) error("Out of memory");
  HeapUsed += size;
  return static_cast<char *>(p);
}
