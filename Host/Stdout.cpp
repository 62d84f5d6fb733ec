// Standard output written by a thread. Its state is never destroyed: a
// writer still blocked on a reader that stopped when the program leaves
// touches nothing that has gone.
#include "Stdout.h"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include "Board.h"

namespace {

constexpr size_t kBehind = 256 * 1024;   // the machine waits beyond this much unread
constexpr size_t kSlice = 4096;          // one write, so progress shows while the reader is slow
constexpr auto kHurriedGrace = std::chrono::milliseconds(200);
constexpr auto kGather = std::chrono::milliseconds(1);

struct Out {
  std::mutex m;
  std::condition_variable more, room, progress;
  std::string queued;          // guarded by m
  char last = '\n';            // guarded by m: the last byte the machine sent
  bool finishing = false;      // guarded by m
  bool done = false;           // guarded by m: the writer has written all and left
  std::atomic<bool> hurry{false};
  std::atomic<uint64_t> written{0};
  std::thread writer;
};

Out &O() {
  static Out *o = new Out;
  return *o;
}

// All of it, unless the reader has gone (the bytes are lost, as on an unplugged cable).
bool WriteAll(const char *data, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, data, n < kSlice ? n : kSlice);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= (size_t)w;
    O().written += (uint64_t)w;
  }
  return true;
}

void Writer() {
  Out &o = O();
  bool readerGone = false;
  for (;;) {
    std::string chunk;
    {
      std::unique_lock<std::mutex> lock(o.m);
      o.more.wait(lock, [&] { return !o.queued.empty() || o.finishing; });
      if (o.queued.empty()) break;
      // A moment to gather a slice: one write for many packets, never more than kGather late.
      o.more.wait_for(lock, kGather, [&] { return o.queued.size() >= kSlice || o.finishing; });
      chunk.swap(o.queued);
    }
    o.room.notify_all();
    if (!readerGone) readerGone = !WriteAll(chunk.data(), chunk.size());
  }
  std::lock_guard<std::mutex> lock(o.m);
  o.done = true;
  o.progress.notify_all();
}

}  // namespace

void StdoutWrite(const uint8_t *data, size_t n) {
  Out &o = O();
  std::unique_lock<std::mutex> lock(o.m);
  if (!o.writer.joinable()) o.writer = std::thread(Writer);
  // Switching off is noticed by asking: the wait is short, and only this slow path pays it.
  while (o.queued.size() >= kBehind && !o.hurry && !BoardSwitchingOff())
    o.room.wait_for(lock, std::chrono::milliseconds(20));
  // The writer waits for a first byte, then for a slice: it is woken for those two.
  size_t before = o.queued.size();
  o.queued.append((const char *)data, n);
  if (n) o.last = (char)data[n - 1];
  if (before == 0 || (before < kSlice && o.queued.size() >= kSlice)) o.more.notify_one();
}

void StdoutHurry(void) {
  O().hurry = true;
  O().progress.notify_all();
}

void StdoutFinish(void) {
  Out &o = O();
  std::unique_lock<std::mutex> lock(o.m);
  if (!o.writer.joinable()) return;
  if (o.last != '\n' && isatty(STDOUT_FILENO)) o.queued += "\r\n";   // the shell's prompt on a line of its own
  o.finishing = true;
  o.more.notify_one();
  // Hurried: wait only while the reader keeps taking bytes.
  uint64_t seen = o.written;
  auto lastProgress = std::chrono::steady_clock::now();
  while (!o.done) {
    o.progress.wait_for(lock, std::chrono::milliseconds(20));
    if (o.written != seen) {
      seen = o.written;
      lastProgress = std::chrono::steady_clock::now();
    } else if (o.hurry && std::chrono::steady_clock::now() - lastProgress > kHurriedGrace) {
      o.writer.detach();   // left blocked on the reader; the program leaves without it
      return;
    }
  }
  lock.unlock();
  o.writer.join();
}
