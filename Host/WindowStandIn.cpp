// Stand-ins until the window front end is built: no window can be shown.
#include "Window.h"

__attribute__((weak)) bool WindowStart(BoardOptions &, bool, std::string &why) {
  why = "this ondravel was built without SDL2";
  return false;
}
__attribute__((weak)) void WindowStop(void) {}
