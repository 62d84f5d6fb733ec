// Sample n stands at power-up + n x 5000 / 3 board counts (80 MHz / 48 kHz,
// exactly, so a long recording does not drift). The header is written with
// no length first and completed at the end.
#include "WavRecorder.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "Board.h"
#include "OutputCompare.h"

namespace {

constexpr uint32_t kRate = 48000;
constexpr int16_t kAmplitude = 16384;   // half of full scale
constexpr size_t kHeader = 44;
// A WAV's sizes are 32 bits: about 12 hours at 96 000 bytes a second.
constexpr uint64_t kMaxSamples = (0xFFFFFFFFull - kHeader) / 2;

FILE *file;
std::string name;
uint64_t origin, written;
bool full, failed;
Oc2Wave held;   // the sound's law since the samples written so far
int16_t buffer[4096];
size_t used;

uint64_t TimeOf(uint64_t n) { return origin + n * 5000 / 3; }

void Flush() {
  if (used && fwrite(buffer, sizeof buffer[0], used, file) != used) failed = true;
  used = 0;
}

void Put(int16_t s) {
  buffer[used++] = s;
  if (used == sizeof buffer / sizeof buffer[0]) Flush();
}

// Every sample before board time t, from the held law.
void RenderUpTo(uint64_t t) {
  if (t <= origin) return;
  uint64_t end = ((t - origin) * 3 + 4999) / 5000;   // the first sample at or after t
  if (end > kMaxSamples) {
    if (!full) fprintf(stderr, "ondravel: the recording %s is full (12 hours): the rest is not in it\n", name.c_str());
    full = true;
    end = kMaxSamples;
  }
  for (; written < end; written++)
    Put(!held.on ? 0 : Oc2WaveLevel(held, TimeOf(written)) ? kAmplitude : (int16_t)-kAmplitude);
}

void Heard(void *, const Oc2Wave &next) {
  if (!file) return;
  RenderUpTo(next.since);
  held = next;
}

void AtSwitchOff() {
  if (file) RenderUpTo(BoardNow());
}

void Le(uint8_t *p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) p[i] = (uint8_t)(v >> (8 * i));
}

bool WriteHeader(uint32_t dataBytes) {
  uint8_t h[kHeader];
  memcpy(h, "RIFF", 4);
  Le(h + 4, 36 + dataBytes, 4);
  memcpy(h + 8, "WAVEfmt ", 8);
  Le(h + 16, 16, 4);          // the format chunk's size
  Le(h + 20, 1, 2);           // PCM
  Le(h + 22, 1, 2);           // mono
  Le(h + 24, kRate, 4);
  Le(h + 28, kRate * 2, 4);   // bytes a second
  Le(h + 32, 2, 2);           // bytes a sample
  Le(h + 34, 16, 2);          // bits a sample
  memcpy(h + 36, "data", 4);
  Le(h + 40, dataBytes, 4);
  return fseek(file, 0, SEEK_SET) == 0 && fwrite(h, 1, kHeader, file) == kHeader;
}

}  // namespace

bool WavRecorderStart(const std::string &path, std::string &why) {
  file = fopen(path.c_str(), "wb");
  if (!file || !WriteHeader(0)) {
    why = strerror(errno);
    if (file) fclose(file);
    file = nullptr;
    return false;
  }
  name = path;
  origin = BoardNow();
  written = 0;
  used = 0;
  full = failed = false;
  held = Oc2Wave{origin, false, 0, 0, 0, 1, 0};
  Oc2Watch(Heard, nullptr);
  BoardAtSwitchOff(AtSwitchOff);
  return true;
}

bool WavRecorderFinish(void) {
  if (!file) return true;
  Flush();
  bool ok = !failed && WriteHeader((uint32_t)(written * 2));
  ok = fclose(file) == 0 && ok;
  file = nullptr;
  Oc2Unwatch(Heard, nullptr);
  return ok;
}
