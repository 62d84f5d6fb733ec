// One thread: the page types only while the firmware has handed over, so
// the queue needs no lock.
#include "PagePort.h"
#include <deque>
#include <emscripten.h>

EM_JS(void, PageShow, (const uint8_t *bytes, size_t n), {
  if (Module.ovConsoleOutput) Module.ovConsoleOutput(HEAPU8.slice(bytes, bytes + n));
});

namespace {

// A paste of a whole book into a machine that never reads is kept, up to here.
constexpr size_t kMostWaiting = 1 << 20;

class Port : public UsbHostPort {
 public:
  int ReadByte() override {
    if (waiting.empty()) return -1;
    int b = waiting.front();
    waiting.pop_front();
    return b;
  }
  void Write(const uint8_t *data, size_t n) override { PageShow(data, n); }
  bool HasInput() override { return !waiting.empty(); }
  void Typed(const uint8_t *bytes, size_t n) {
    for (size_t i = 0; i < n && waiting.size() < kMostWaiting; i++) waiting.push_back(bytes[i]);
  }

 private:
  std::deque<uint8_t> waiting;
};

Port port;

}  // namespace

UsbHostPort &PagePort(void) { return port; }

void PageTyped(const uint8_t *bytes, size_t n) {
  port.Typed(bytes, n);
  BoardWake();
}
