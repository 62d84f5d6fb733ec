// The speaker: the sound output made fit for the PC's audio, 16-bit mono at
// 48 kHz. Each sample is the waveform's mean over its own interval, so a
// tone above the audio band averages out instead of folding back into it;
// starting and stopping fade over 5 ms, so neither clicks; each tone's own
// mean is taken off, as the board's coupling capacitor does once settled,
// so a change of duty does not thump; the volume is modest. It
// works on the firmware thread while a tone plays or fades (an event every
// 5 ms of machine time) and not at all while silent. Machine time must
// follow the wall clock: with a fast clock the speaker stays unplugged.
#pragma once
#include <cstddef>
#include <cstdint>

// Where the samples go (the window's audio device), played from its own thread.
struct AudioSink {
  virtual ~AudioSink() = default;
  virtual void Play(const int16_t *samples, size_t n) = 0;   // called on the firmware thread
  virtual size_t Queued() = 0;                                // samples handed over and not yet heard
};

void SpeakerAttach(AudioSink *sink);   // before power-up
void SpeakerDetach(void);              // after switch-off
