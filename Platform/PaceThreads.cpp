// The PC's pace: a ticker thread raises BoardDue every millisecond while
// the firmware runs (and rests while it sleeps, when nothing tests it); an
// idle sleep is a wait on a condition variable.
#include "Pace.h"
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "Hal.h"

namespace {

std::mutex idleMutex;
std::condition_variable idleCv;
bool woken;

std::atomic<bool> tickerRunning{false};
std::thread ticker;
// While the firmware sleeps nothing tests BoardDue, so the ticker rests too.
std::atomic<bool> firmwareAsleep{false};
std::mutex tickerMutex;
std::condition_variable tickerCv;

}  // namespace

void PaceStart(bool ticking) {
  {
    std::lock_guard<std::mutex> lock(idleMutex);   // the host's threads may already be waking us
    woken = false;
  }
  if (!ticking) return;
  tickerRunning = true;
  ticker = std::thread([] {
    while (tickerRunning.load()) {
      if (firmwareAsleep.load()) {
        std::unique_lock<std::mutex> lock(tickerMutex);
        tickerCv.wait(lock, [] { return !firmwareAsleep.load() || !tickerRunning.load(); });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      BoardDue = true;
    }
  });
}

void PaceStop(void) {
  if (!ticker.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(tickerMutex);
    tickerRunning = false;
  }
  tickerCv.notify_one();
  ticker.join();
}

bool PaceTurn(void) {
  BoardDue = false;
  return true;
}

void PaceSleep(uint64_t ns) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
  firmwareAsleep = true;
  {
    std::unique_lock<std::mutex> lock(idleMutex);
    idleCv.wait_until(lock, deadline, [] { return woken; });
    woken = false;
  }
  {
    std::lock_guard<std::mutex> lock(tickerMutex);
    firmwareAsleep = false;
  }
  tickerCv.notify_one();
}

void PaceHold(uint64_t ns, bool (*stop)(void)) {
  std::unique_lock<std::mutex> lock(idleMutex);
  idleCv.wait_for(lock, std::chrono::nanoseconds(ns), stop);
}

void PaceWake(void) {
  std::lock_guard<std::mutex> lock(idleMutex);
  woken = true;
  idleCv.notify_all();
}
