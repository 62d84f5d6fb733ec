// SDL converts from 16-bit mono 48 kHz to whatever the device takes; its
// queue is the speaker's sink, filled from the firmware thread.
#ifdef OV_HAVE_SDL2
#include "WindowAudio.h"
#include "SdlLibrary.h"
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include "Speaker.h"

namespace {

// The audio libraries SDL tries complain on stderr about sound cards that
// are not there. No device is no error here, so while the device is sought
// (on the window's thread, before power-up, the main thread waiting on it)
// stderr goes nowhere.
struct QuietStderr {
  int saved;
  QuietStderr() : saved(dup(2)) {
    fflush(stderr);
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved < 0) return;
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
  }
};

struct DeviceSink : AudioSink {
  SDL_AudioDeviceID device = 0;
  void Play(const int16_t *samples, size_t n) override {
    SDL_QueueAudio(device, samples, (Uint32)(n * sizeof *samples));
  }
  size_t Queued() override { return SDL_GetQueuedAudioSize(device) / sizeof(int16_t); }
};

DeviceSink sink;

}  // namespace

void WindowAudioOpen(void) {
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  sink.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!sink.device) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SpeakerAttach(&sink);
  SDL_PauseAudioDevice(sink.device, 0);
}

void WindowAudioClose(void) {
  if (!sink.device) return;
  QuietStderr quiet;
  SpeakerDetach();
  SDL_CloseAudioDevice(sink.device);
  sink.device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
#endif
