// The window: the monitor shows the frame buffer at the display's refresh,
// the pin panel under it shows the pins and takes clicks on them, the PC
// keyboard is the PS/2 keyboard, the speakers play the sound, and closing
// the window switches the machine off. Alt+V and the middle button type the
// clipboard on the keyboard, Alt+R presses the reset button: the keyboard
// decoder ignores Alt, so these take no key of the machine. It runs on its own thread and only reads the frame buffer
// (without locking, as the monitor reads it on the board), so it never
// slows the firmware.
#ifdef OV_HAVE_SDL2
#include "SdlLibrary.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <algorithm>
#include <vector>
#include "Board.h"
#include "Connector.h"
#include "PanelDraw.h"
#include "PinPanel.h"
#include "Ps2Keyboard.h"
#include "Stdout.h"
#include "Window.h"
#include "WindowAudio.h"

namespace {

std::thread windowThread;
std::atomic<bool> stopping{false};

struct Sdl {
  SDL_Window *window = nullptr;
  SDL_Renderer *renderer = nullptr;
  SDL_Texture *texture = nullptr, *panel = nullptr;
  int texW = 0, texH = 0;
};

bool Set(const char *var) {
  const char *v = getenv(var);
  return v && *v;
}

bool Open(Sdl &s, bool composite, std::string &why) {
  // Only the displays the environment names: SDL would otherwise fall back
  // to drawing off screen, and a window nobody can see is no window.
  std::string drivers;
  if (!Set("SDL_VIDEODRIVER")) {
    drivers = Set("DISPLAY") ? "x11" : "";
    if (Set("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      why = "no display to show it on (DISPLAY is not set)";
      return false;
    }
  }
  if (!SdlLoad(why)) return false;
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  int w = composite ? 304 : 480, h = composite ? 216 : 432, scale = composite ? 3 : 2;
  s.window = SDL_CreateWindow("Ondravel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * scale,
                              (h + PANEL_HEIGHT) * scale, SDL_WINDOW_RESIZABLE);
  if (s.window) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (s.window && !s.renderer) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) {
    why = SDL_GetError();
    if (s.window) SDL_DestroyWindow(s.window);
    SDL_Quit();
    return false;
  }
  SDL_RenderSetLogicalSize(s.renderer, w, h + PANEL_HEIGHT);
  SDL_RenderSetIntegerScale(s.renderer, SDL_TRUE);
  return true;
}

void Close(Sdl &s) {
  WindowAudioClose();
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.panel) SDL_DestroyTexture(s.panel);
  SDL_DestroyRenderer(s.renderer);
  SDL_DestroyWindow(s.window);
  SDL_Quit();
}

// What the panel shows, to tell when it changed.
std::vector<int> PanelState() {
  std::vector<int> state;
  for (int pin = 0; pin < CONNECTOR_PINS; pin++) {
    PanelPin p = PinPanelRead(pin);
    state.push_back((int)p.mode << 1 | p.level);
  }
  return state;
}

// One frame: the first hres x vres pixels of the 15-word rows, white on
// black, and the pin panel under them. Drawn only when either changed (or
// the window needs it), so a screen that stands still costs the machine
// nothing.
void Show(Sdl &s, std::vector<uint32_t> &pixels, std::vector<uint32_t> &shown, std::vector<int> &panelShown,
          bool force) {
  const uint32_t *frame;
  int hres, vres;
  if (!BoardScreen(&frame, &hres, &vres)) {
    SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
    SDL_RenderClear(s.renderer);
    SDL_RenderPresent(s.renderer);
    return;
  }
  if (hres != s.texW || vres != s.texH) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, hres, vres);
    if (s.panel) SDL_DestroyTexture(s.panel);
    s.panel = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, hres, PANEL_HEIGHT);
    s.texW = hres;
    s.texH = vres;
    SDL_RenderSetLogicalSize(s.renderer, hres, vres + PANEL_HEIGHT);
    force = true;
  }
  size_t words = (size_t)vres * 15;
  std::vector<int> panel = PanelState();
  if (!force && shown.size() == words && std::equal(shown.begin(), shown.end(), frame) && panel == panelShown) return;
  panelShown = panel;
  shown.assign(frame, frame + words);
  frame = shown.data();
  pixels.resize((size_t)hres * vres);
  for (int y = 0; y < vres; y++) {
    const uint32_t *row = frame + y * 15;
    for (int x = 0; x < hres; x++)
      pixels[(size_t)y * hres + x] = (row[x >> 5] >> (31 - (x & 31)) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
  }
  SDL_UpdateTexture(s.texture, nullptr, pixels.data(), hres * 4);
  PanelDraw(pixels, hres);
  SDL_UpdateTexture(s.panel, nullptr, pixels.data(), hres * 4);
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_Rect screen{0, 0, hres, vres}, under{0, vres, hres, PANEL_HEIGHT};
  SDL_RenderCopy(s.renderer, s.texture, nullptr, &screen);
  SDL_RenderCopy(s.renderer, s.panel, nullptr, &under);
  SDL_RenderPresent(s.renderer);
}

void TypeClipboard() {
  if (!SDL_HasClipboardText()) return;
  char *text = SDL_GetClipboardText();
  if (text) Ps2KeyboardType(text);
  SDL_free(text);
}

// Alt+V and Alt+R are the window's own; false for a key of the machine.
bool WindowKey(const SDL_KeyboardEvent &k) {
  if (!(k.keysym.mod & KMOD_ALT)) return false;
  SDL_Scancode sc = k.keysym.scancode;
  if (sc != SDL_SCANCODE_V && sc != SDL_SCANCODE_R) return false;
  if (k.type == SDL_KEYDOWN && !k.repeat) {
    if (sc == SDL_SCANCODE_V) TypeClipboard();
    else BoardPressReset();
  }
  return true;
}

void Run(bool composite, bool sound, std::promise<bool> opened, std::string *why) {
  Sdl s;
  bool ok = Open(s, composite, *why);
  if (ok && sound) WindowAudioOpen();
  opened.set_value(ok);
  if (!ok) return;
  std::vector<uint32_t> pixels, shown;
  std::vector<int> panelShown;
  Uint32 lastForced = 0;
  while (!stopping.load()) {
    SDL_Event e;
    bool force = false;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {   // switched off by hand: a stalled terminal is not waited for
        StdoutHurry();
        BoardSwitchOff();
      }
      if (e.type == SDL_WINDOWEVENT) force = true;   // exposed, resized, moved to another display
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT && s.texH)
        PinPanelClick(PanelPinAt(e.button.x, e.button.y - s.texH, s.texW));   // logical pixels
      if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && !WindowKey(e.key))
        Ps2KeyboardKey(e.key.keysym.scancode, e.type == SDL_KEYDOWN);   // auto-repeat sends makes again
      if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_MIDDLE) TypeClipboard();
    }
    Uint32 start = SDL_GetTicks();
    if (start - lastForced > 1000) force = true, lastForced = start;
    Show(s, pixels, shown, panelShown, force);
    Uint32 spent = SDL_GetTicks() - start;
    if (spent < 15) SDL_Delay(16 - spent);   // no vsync on this display: about 60 frames a second
  }
  Close(s);
}

}  // namespace

bool WindowStart(BoardOptions &opts, bool sound, std::string &why) {
  std::promise<bool> opened;
  std::future<bool> result = opened.get_future();
  stopping = false;
  windowThread = std::thread(Run, opts.composite, sound, std::move(opened), &why);
  if (!result.get()) {
    windowThread.join();
    return false;
  }
  Ps2KeyboardAttach();
  PinPanelAttach();
  return true;
}

void WindowStop(void) {
  if (!windowThread.joinable()) return;
  stopping = true;
  windowThread.join();
}

#endif
