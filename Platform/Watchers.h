// The listeners of one model's output as callback and context pairs, each
// pair once; the model calls them in turn (list[0 .. count)). A list that
// overflows is a wiring mistake: the program stops, naming the list.
#pragma once
#include <cstdio>
#include <cstdlib>

template <typename Fn, int kMax = 8>
struct Watchers {
  struct Entry {
    Fn fn;
    void *ctx;
  };
  const char *what;   // "pin watchers", for that message
  Entry list[kMax] = {};
  int count = 0;

  void Add(Fn fn, void *ctx) {
    for (int i = 0; i < count; i++)
      if (list[i].fn == fn && list[i].ctx == ctx) return;
    if (count == kMax) {
      fprintf(stderr, "ondravel: too many %s\n", what);
      abort();
    }
    list[count++] = {fn, ctx};
  }
  void Remove(Fn fn, void *ctx) {
    for (int i = 0; i < count; i++)
      if (list[i].fn == fn && list[i].ctx == ctx) {
        list[i] = list[--count];
        return;
      }
  }
};
