// The window's SDL2, opened with dlopen the first time the window is asked for.
#ifdef OV_HAVE_SDL2
#define OV_SDL_LIBRARY_SOURCE
#include "SdlLibrary.h"
#include <dlfcn.h>

// OV_SDL_LIBRARY_SOURCE keeps the redirecting defines out here, so ::name is still SDL's own
// declaration and decltype copies its exact pointer type without calling or linking to it.
#define OV_SDL_DEFINE(name) decltype(&::name) ov_##name;
OV_SDL_FUNCTIONS(OV_SDL_DEFINE)
#undef OV_SDL_DEFINE

bool SdlLoad(std::string &why) {
  // Set only once every symbol is found, so after a failure the next call starts over.
  static void *library;
  if (library) return true;
  void *l = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!l) {
    const char *e = dlerror();
    why = e ? e : "cannot load libSDL2-2.0.so.0";
    return false;
  }
#define OV_SDL_FIND(name)                                          \
  if (!(ov_##name = reinterpret_cast<decltype(ov_##name)>(dlsym(l, #name)))) { \
    why = "libSDL2-2.0.so.0 has no " #name;                      \
    dlclose(l);                                                  \
    return false;                                                \
  }
  OV_SDL_FUNCTIONS(OV_SDL_FIND)
#undef OV_SDL_FIND
  library = l;
  return true;
}
#endif
