// Copies of a string's bytes, whose length is known only when they run (at
// most 255). Told that bound, GCC makes such a copy a rep-prefixed move,
// slow to start on many processors; a length it cannot bound goes to the C
// library's copy, which is fast from the first byte. Same bytes either way.
// Module: OVBasic.
#pragma once
#include <cstddef>
#include <cstring>

inline void CopyBytes(void *to, const void *from, size_t n) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm("" : "+r"(n));   // forgets what n can be
#endif
  memcpy(to, from, n);
}

inline void FillBytes(void *to, int c, size_t n) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  asm("" : "+r"(n));
#endif
  memset(to, c, n);
}
