// Standard input and output as the USB terminal.
#include "Console.h"
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

void WriteAll(const uint8_t *data, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;   // nobody is reading: the bytes are lost, as on an unplugged cable
    }
    data += w;
    n -= (size_t)w;
  }
}

termios savedTerminal;
std::atomic<bool> terminalRaw{false};

// Shared by both ports: a thread fills `pending`, the board's USB stack drains it.
class StdinPort : public UsbHostPort {
 public:
  ~StdinPort() override { Stop(); }
  // Derived ports stop the thread before their own members go.
  void Stop() {
    stop = true;
    if (reader.joinable()) reader.join();
  }
  int ReadByte() override {
    if (!queued.load(std::memory_order_acquire)) return -1;   // the USB tick asks 50000 times a second
    std::lock_guard<std::mutex> lock(m);
    if (pending.empty()) return -1;
    int b = pending.front();
    pending.pop_front();
    queued = pending.size();
    return b;
  }
  void Write(const uint8_t *data, size_t n) override { WriteAll(data, n); }
  bool HasInput() override { return queued.load(std::memory_order_acquire) != 0; }

 protected:
  // Reads stdin in slices so that the thread notices `stop`.
  template <class Fn>
  void Start(Fn onBytes) {
    reader = std::thread([this, onBytes] {
      uint8_t buf[256];
      while (!stop) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r = poll(&p, 1, 50);
        if (r < 0 && errno != EINTR) break;
        if (r <= 0) continue;
        ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          onBytes(nullptr, 0);
          break;
        }
        onBytes(buf, (size_t)n);
      }
    });
  }
  std::mutex m;
  std::deque<uint8_t> pending;   // guarded by m; `queued` mirrors its size
  std::atomic<size_t> queued{0};
  std::atomic<bool> stop{false};
  std::thread reader;
};

class TerminalPort : public StdinPort {
 public:
  ~TerminalPort() override { Stop(); }
  TerminalPort() {
    Start([this](const uint8_t *b, size_t n) {
      if (!b) {
        BoardSwitchOff();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(m);
        for (size_t i = 0; i < n; i++) {
          if (b[i] == HOST_SWITCH_OFF_KEY && !transfer) {
            BoardSwitchOff();
            return;
          }
          pending.push_back(b[i]);
        }
        queued = pending.size();
      }
      BoardWake();
    });
  }
  // XMODEM's bytes pass raw both ways: no key of ours, no output processing.
  void FileTransfer(bool running) override {
    transfer = running;
    termios t;
    if (!terminalRaw || tcgetattr(STDIN_FILENO, &t) != 0) return;
    if (running)
      t.c_oflag &= ~(tcflag_t)OPOST;
    else
      t.c_oflag |= OPOST;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }

 private:
  std::atomic<bool> transfer{false};
};

class PipedPort : public StdinPort {
 public:
  ~PipedPort() override { Stop(); }
  PipedPort() {
    Start([this](const uint8_t *b, size_t n) {
      std::lock_guard<std::mutex> lock(m);
      if (!b) {
        if (!partial.empty()) lines.push_back(partial);
        partial.clear();
        ended = true;
      } else {
        for (size_t i = 0; i < n; i++) {
          if (b[i] == '\n') {
            lines.push_back(partial);
            partial.clear();
          } else {
            partial.push_back((char)b[i]);
          }
        }
      }
      BoardWake();
    });
  }
  void DeviceWaitsForKey() override {
    bool off = false;
    {
      std::lock_guard<std::mutex> lock(m);
      if (!pending.empty()) return;
      if (!lines.empty()) {
        std::string line = lines.front();
        lines.pop_front();
        if (!line.empty() && line.back() == '\r') line.pop_back();   // a file with CR LF ends
        for (char c : line) pending.push_back((uint8_t)c);
        pending.push_back('\r');
        queued = pending.size();
      } else if (ended) {
        off = true;
      }
    }
    if (off) BoardSwitchOff();
  }

 private:
  std::deque<std::string> lines;
  std::string partial;
  bool ended = false;
};

}  // namespace

std::unique_ptr<UsbHostPort> OpenConsolePort(void) {
  if (isatty(STDIN_FILENO)) {
    termios t;
    if (tcgetattr(STDIN_FILENO, &t) == 0) {
      savedTerminal = t;
      cfmakeraw(&t);
      t.c_oflag |= OPOST;   // leave output as the terminal had it; the machine sends CR LF itself
      t.c_oflag &= ~(tcflag_t)ONLCR;
      if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) terminalRaw = true;
    }
    return std::make_unique<TerminalPort>();
  }
  return std::make_unique<PipedPort>();
}

void RestoreTerminal(void) {
  if (terminalRaw.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}
