// SDL2 is loaded when the window is asked for, not when the program starts:
// a terminal session neither maps its libraries nor pays for their start-up.
// The window's files include this in place of <SDL.h>; each SDL call they
// make goes through a pointer that SdlLoad fills, so a call before a
// successful SdlLoad is a fault. A function added to the window goes in
// this list twice: in OV_SDL_FUNCTIONS and as a define below.
#pragma once
#include <SDL.h>
#include <string>

#define OV_SDL_FUNCTIONS(X) \
  X(SDL_CloseAudioDevice) \
  X(SDL_CreateRenderer) \
  X(SDL_CreateTexture) \
  X(SDL_CreateWindow) \
  X(SDL_Delay) \
  X(SDL_DestroyRenderer) \
  X(SDL_DestroyTexture) \
  X(SDL_DestroyWindow) \
  X(SDL_free) \
  X(SDL_GetClipboardText) \
  X(SDL_GetError) \
  X(SDL_GetQueuedAudioSize) \
  X(SDL_GetTicks) \
  X(SDL_HasClipboardText) \
  X(SDL_Init) \
  X(SDL_InitSubSystem) \
  X(SDL_OpenAudioDevice) \
  X(SDL_PauseAudioDevice) \
  X(SDL_PollEvent) \
  X(SDL_QueueAudio) \
  X(SDL_Quit) \
  X(SDL_QuitSubSystem) \
  X(SDL_RenderClear) \
  X(SDL_RenderCopy) \
  X(SDL_RenderPresent) \
  X(SDL_RenderSetIntegerScale) \
  X(SDL_RenderSetLogicalSize) \
  X(SDL_SetHint) \
  X(SDL_SetRenderDrawColor) \
  X(SDL_UpdateTexture)

#define OV_SDL_POINTER(name) extern decltype(&::name) ov_##name;
OV_SDL_FUNCTIONS(OV_SDL_POINTER)
#undef OV_SDL_POINTER

// Loads the library and every function above, once; false with the reason.
bool SdlLoad(std::string &why);

#ifndef OV_SDL_LIBRARY_SOURCE
#define SDL_CloseAudioDevice (*ov_SDL_CloseAudioDevice)
#define SDL_CreateRenderer (*ov_SDL_CreateRenderer)
#define SDL_CreateTexture (*ov_SDL_CreateTexture)
#define SDL_CreateWindow (*ov_SDL_CreateWindow)
#define SDL_Delay (*ov_SDL_Delay)
#define SDL_DestroyRenderer (*ov_SDL_DestroyRenderer)
#define SDL_DestroyTexture (*ov_SDL_DestroyTexture)
#define SDL_DestroyWindow (*ov_SDL_DestroyWindow)
#define SDL_free (*ov_SDL_free)
#define SDL_GetClipboardText (*ov_SDL_GetClipboardText)
#define SDL_GetError (*ov_SDL_GetError)
#define SDL_GetQueuedAudioSize (*ov_SDL_GetQueuedAudioSize)
#define SDL_GetTicks (*ov_SDL_GetTicks)
#define SDL_HasClipboardText (*ov_SDL_HasClipboardText)
#define SDL_Init (*ov_SDL_Init)
#define SDL_InitSubSystem (*ov_SDL_InitSubSystem)
#define SDL_OpenAudioDevice (*ov_SDL_OpenAudioDevice)
#define SDL_PauseAudioDevice (*ov_SDL_PauseAudioDevice)
#define SDL_PollEvent (*ov_SDL_PollEvent)
#define SDL_QueueAudio (*ov_SDL_QueueAudio)
#define SDL_Quit (*ov_SDL_Quit)
#define SDL_QuitSubSystem (*ov_SDL_QuitSubSystem)
#define SDL_RenderClear (*ov_SDL_RenderClear)
#define SDL_RenderCopy (*ov_SDL_RenderCopy)
#define SDL_RenderPresent (*ov_SDL_RenderPresent)
#define SDL_RenderSetIntegerScale (*ov_SDL_RenderSetIntegerScale)
#define SDL_RenderSetLogicalSize (*ov_SDL_RenderSetLogicalSize)
#define SDL_SetHint (*ov_SDL_SetHint)
#define SDL_SetRenderDrawColor (*ov_SDL_SetRenderDrawColor)
#define SDL_UpdateTexture (*ov_SDL_UpdateTexture)
#endif
