// One thread: the page types only while the firmware has handed over, so
// nothing here needs a lock.
#include "PagePort.h"
#include <deque>
#include <emscripten.h>
#include "TypedInput.h"

EM_JS(void, PageShow, (const uint8_t *bytes, size_t n), {
  if (Module.ovConsoleOutput) Module.ovConsoleOutput(HEAPU8.slice(bytes, bytes + n));
});

namespace {

constexpr uint8_t kErase = 0x7F, kBackspace = 8, kCtrlC = 3;

class Port : public UsbHostPort {
 public:
  int ReadByte() override {
    if (handed.empty()) return -1;
    int b = handed.front();
    handed.pop_front();
    return b;
  }
  void Write(const uint8_t *data, size_t n) override { PageShow(data, n); }
  bool HasInput() override { return !handed.empty(); }
  // The machine has read everything handed over: the next piece.
  void DeviceWaitsForKey() override {
    if (!handed.empty() || !typed.Ready()) return;
    for (char c : typed.TakePiece()) handed.push_back((uint8_t)c);
  }
  void Typed(const uint8_t *bytes, size_t n) {
    for (size_t i = 0; i < n; i++)
      if (typed.Key(bytes[i] == kErase ? kBackspace : bytes[i])) handed.push_back(kCtrlC);
  }

 private:
  TypedInput typed{true};
  std::deque<uint8_t> handed;   // for the USB stack to read
};

Port port;

}  // namespace

UsbHostPort &PagePort(void) { return port; }

void PageTyped(const uint8_t *bytes, size_t n) {
  port.Typed(bytes, n);
  BoardWake();
}
