// Standard input and output as the USB terminal.
#include "Console.h"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include "Stdout.h"
#include "TypedInput.h"

namespace {

termios savedTerminal;
std::atomic<bool> terminalRaw{false};

// Shared by both ports: a thread reads stdin into `typed`, the machine's
// waits for a key hand it over piece by piece into `pending`, and the
// board's USB stack drains that.
class StdinPort : public UsbHostPort {
 public:
  explicit StdinPort(bool terminal) : typed(terminal) {}
  ~StdinPort() override { Stop(); }
  // Derived ports stop the thread before their own members go.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    room.notify_all();
    if (stopPipe[1] >= 0) {
      char b = 0;
      while (write(stopPipe[1], &b, 1) < 0 && errno == EINTR) {}
    }
    if (reader.joinable()) reader.join();
    for (int &fd : stopPipe) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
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
  void Write(const uint8_t *data, size_t n) override { StdoutWrite(data, n); }
  bool HasInput() override { return queued.load(std::memory_order_acquire) != 0; }
  // The machine has read everything handed over: the next piece, or the switch-off.
  void DeviceWaitsForKey() override {
    bool off = false;
    {
      std::lock_guard<std::mutex> lock(m);
      if (!pending.empty()) return;
      if (typed.Ready()) {
        for (char c : typed.TakePiece()) pending.push_back((uint8_t)c);
        queued = pending.size();
        room.notify_one();
      } else if (typed.Ended()) {
        off = true;
      }
    }
    if (off) BoardSwitchOff();
  }

 protected:
  // Reads stdin only while the port has room for more. The thread sleeps
  // in poll until stdin has bytes or Stop writes to its pipe: an idle
  // machine's terminal costs no wake-ups.
  template <class Fn>
  void Start(Fn onBytes) {
    if (pipe2(stopPipe, O_CLOEXEC) != 0) stopPipe[0] = stopPipe[1] = -1;
    reader = std::thread([this, onBytes] {
      uint8_t buf[4096];
      while (!stop) {
        {
          std::unique_lock<std::mutex> lock(m);
          room.wait(lock, [this] { return stop || !Full(); });
          if (stop) break;
        }
        pollfd p[2] = {{STDIN_FILENO, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
        int r = poll(p, stopPipe[0] >= 0 ? 2 : 1, stopPipe[0] >= 0 ? -1 : 50);
        if (r < 0 && errno != EINTR) break;
        if (r <= 0 || !p[0].revents) continue;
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
  virtual bool Full() const { return false; }   // called with m held
  std::mutex m;
  std::condition_variable room;  // signalled when a Full() port has taken some out
  TypedInput typed;              // guarded by m
  std::deque<uint8_t> pending;   // guarded by m; `queued` mirrors its size
  std::atomic<size_t> queued{0};
  std::atomic<bool> stop{false};
  int stopPipe[2] = {-1, -1};    // a byte here ends the reader's poll
  std::thread reader;
};

// The terminal's erase key as termios names it, when it is a control key
// (DEL on Linux terminals): the machine's keyboard sends Backspace (8) for
// it, as a terminal program set to send ^H would. -1 when there is none.
int EraseKey(const termios &t) {
  int c = t.c_cc[VERASE];
  if (c == _POSIX_VDISABLE || (c >= 0x20 && c != 0x7F)) return -1;
  if (c == 8 || c == '\r' || c == '\n' || c == '\t' || c == 3 || c == HOST_SWITCH_OFF_KEY) return -1;
  return c;
}

// Keys go to the machine as they are typed; a paste that holds several
// lines goes a line at a time. Ctrl-] and Ctrl-C act at once, whatever is
// waiting: Ctrl-C takes the rest of a paste with it, as the machine drops
// what was typed ahead.
class TerminalPort : public StdinPort {
 public:
  ~TerminalPort() override { Stop(); }
  explicit TerminalPort(int erase) : StdinPort(true) {
    Start([this, erase](const uint8_t *b, size_t n) {
      if (!b) {
        BoardSwitchOff();
        return;
      }
      {
        std::lock_guard<std::mutex> lock(m);
        for (size_t i = 0; i < n; i++) {
          if (transfer) {   // XMODEM's bytes: all of them data, handed over at once
            pending.push_back(b[i]);
            queued = pending.size();
            continue;
          }
          uint8_t c = b[i] == erase ? 8 : b[i];
          if (c == HOST_SWITCH_OFF_KEY) {
            StdoutHurry();
            BoardSwitchOff();
            return;
          }
          if (typed.Key(c)) {
            pending.push_back(3);
            queued = pending.size();
          }
        }
      }
      BoardWake();
    });
  }
  // XMODEM's bytes pass raw both ways: no key of ours, no pacing, no
  // output processing. The program at the other end (sx, rx, a person's
  // terminal) keeps the wall clock's time, so the machine's does too.
  void FileTransfer(bool running) override {
    if (transfer.exchange(running) != running) BoardRealTimePeer(running);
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
  PipedPort() : StdinPort(false) {
    Start([this](const uint8_t *b, size_t n) {
      std::lock_guard<std::mutex> lock(m);
      if (b) typed.Add(b, n);
      else typed.End();
      BoardWake();
    });
  }
  // A page pause is answered here, as if a key were pressed, so no typed line goes on it.
  void DeviceWaitsForAnyKey() override {
    std::lock_guard<std::mutex> lock(m);
    if (!pending.empty()) return;
    pending.push_back(' ');
    queued = pending.size();
  }

 private:
  // What is read ahead of the machine stays small: the rest waits in the pipe.
  static constexpr size_t kReadAhead = 64 * 1024;
  bool Full() const override { return typed.Held() >= kReadAhead; }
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
    return std::make_unique<TerminalPort>(EraseKey(savedTerminal));
  }
  return std::make_unique<PipedPort>();
}

void RestoreTerminal(void) {
  if (terminalRaw.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}
