// Power, reset and the firmware's turns: the board's time follows the wall
// clock (real time), jumps over idle waits (fast) or moves only when told
// (manual). Every due event runs, in order, however late the turn comes.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>
#include "BoardInternal.h"
#include "Clock.h"
#include "Hal.h"
#include "Pace.h"
#include "Peripheral.h"
#include "Ports.h"
#include "RegisterBus.h"
#include "Timer.h"

volatile bool BoardDue;
BoardOptions g_board_options;

namespace {

using SteadyClock = std::chrono::steady_clock;

// The wall clock behind real-time and fast modes: board time = realBase +
// elapsed wall time + skipped (the idle waits jumped over in fast mode).
SteadyClock::time_point origin;
uint64_t realBase;
uint64_t skipped;

std::atomic<bool> switchOff{false};
std::atomic<bool> resetPressed{false};
uint64_t switchOffAt = CLOCK_NEVER;   // end of piped input: once the output has gone
uint64_t limitAt = CLOCK_NEVER;       // the time limit
bool commandFailed;                   // the firmware's last word: an error was reported

std::atomic<int> realTimePeers{0};

bool keyWaiting;          // the firmware has been finding no key since keyWaitSince
uint64_t keyWaitSince;
bool keyWaitTurn;         // the firmware's last word was that it waits for a key
bool hostHasNothing;      // ... and the host, asked, had nothing to type

std::vector<void (*)(void)> switchOffHooks, powerUpHooks, keyWaitHooks;

std::atomic<const uint32_t *> screenFrame{nullptr};
std::atomic<int> screenH{0}, screenV{0};

constexpr uint64_t kKeyWaitBeforeTyping = COUNTS_PER_MS;   // lets the output drain first
constexpr uint64_t kDrainBeforeSwitchOff = 2 * COUNTS_PER_MS;
constexpr uint64_t kKeyWaitSlice = 10 * COUNTS_PER_MS;
constexpr uint64_t kLongestSleep = 10 * COUNTS_PER_MS;   // in case nothing at all is scheduled
// Waiting for typing with nothing on that the ticks drive: wakes come from
// the typing, the ports and the devices, so this is only a backstop.
constexpr uint64_t kQuietKeyWait = 500 * COUNTS_PER_MS;
// How far busy work may take the board's time ahead of the wall clock in
// real time before the firmware waits for the wall clock to catch up.
constexpr uint64_t kAheadOfWall = COUNTS_PER_MS;

uint64_t Wall() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - origin).count();
  return (uint64_t)ns * 2 / 25;
}

uint64_t Target() {
  if (g_board_options.clock == ClockMode::Manual) return g_board_now;
  uint64_t t = realBase + Wall() + skipped;
  return t > g_board_now ? t : g_board_now;
}

void CheckStop() {
  if (switchOff.load(std::memory_order_relaxed) || g_board_now >= switchOffAt || g_board_now >= limitAt)
    throw BoardSwitchOffSignal{};
  if (resetPressed.load(std::memory_order_relaxed) && resetPressed.exchange(false)) throw BoardResetSignal{true};
}

// Sleeps (wall clock) until the board time `until`, or a wake-up.
void SleepUntil(uint64_t until) {
  uint64_t now = Target();
  if (until <= now) return;
  PaceSleep((until - now) * 25 / 2);
}

// After busy work moved the board's time on: in real time the wall clock
// catches up (the machine is never far ahead of it); in fast mode the time
// already spent counts, so computing after it is not hidden under it.
void KeepPace() {
  if (g_board_options.clock == ClockMode::Manual) return;
  uint64_t wall = realBase + Wall() + skipped;
  if (g_board_now <= wall) return;
  uint64_t ahead = g_board_now - wall;
  if (g_board_options.clock == ClockMode::Fast) {
    skipped += ahead;
    return;
  }
  if (ahead < kAheadOfWall) return;
  PaceHold(ahead * 25 / 2, [] { return switchOff.load(); });
}

bool HostHasInput() { return g_board_options.usb && g_board_options.usb->HasInput(); }

// What the outside sees change at the ticks' times: the sound (OC2), the
// card activity LED (RE1) and the serial lines, whose bits Timer 5 moves.
bool TicksShow() {
  return (SfrStored(OC2CON.addr) & OCCON_ON) || (SfrStored(LATE.addr) & (1u << 1)) ||
         (SfrStored(T5CON.addr) & TCON_ON);
}

void Idle(uint64_t floor) {
  CheckStop();
  ClockRunUntil(Target());
  CheckStop();
  bool typingAwaited = keyWaitTurn && hostHasNothing && !HostHasInput() && switchOffAt == CLOCK_NEVER;
  // Waiting for a person to type (typing wakes it at once): the late ticks
  // catch up when it wakes, so a few milliseconds a turn are plenty.
  if (keyWaitTurn && floor < kKeyWaitSlice) floor = kKeyWaitSlice;
  keyWaitTurn = false;
  hostHasNothing = false;
  uint64_t next = ClockNextDue();
  bool realTime = g_board_options.clock == ClockMode::RealTime || (g_board_options.clock == ClockMode::Fast && realTimePeers > 0);
  if (realTime || typingAwaited || next == CLOCK_NEVER) {
    if (g_board_options.clock == ClockMode::Manual) return;
    // Waiting on the wall clock, until the next event that cannot run late
    // (a model's deferrable ticks catch up on waking while it is idle): the
    // PC is not kept busy for nothing.
    uint64_t now = Target();
    bool quiet = typingAwaited && !TicksShow();
    uint64_t until = quiet ? TimerNextWakeButMatches() : ClockNextWake();
    if (until < now + floor) until = now + floor;
    uint64_t longest = quiet ? kQuietKeyWait : kLongestSleep;
    if (until > now + longest) until = now + longest;
    if (until > limitAt) until = limitAt;
    if (!HostHasInput()) SleepUntil(until);
    ClockRunUntil(Target());
  } else {
    // Fast and manual: nothing happens until the next event, so go there.
    // Fast goes on to the event a real-time sleep would wake for, the late
    // ticks running on the way, as they do after such a sleep.
    uint64_t now = Target();
    if (g_board_options.clock == ClockMode::Fast) {
      uint64_t wake = ClockNextWake();
      if (wake != CLOCK_NEVER && wake > next) next = wake;
      if (next > now) skipped += next - now;
    }
    ClockRunUntil(next > now ? next : now);
  }
  CheckStop();
}

// What the board ties to the chip's pins.
PinDriver videoJumper{"the video jumper", PORT_C, 14};
PinDriver cardDetect{"the card detect switch", PORT_D, 4};
PinDriver writeProtect{"the write-protect switch", PORT_D, 5};

void Wiring() {
  // RC14: tied low selects composite video; left open it is pulled up.
  PinDrive(videoJumper, g_board_options.composite ? 0 : PIN_FLOAT);
  // The card socket's switches: RD4 low with a card in, RD5 high when protected.
  PinDrive(cardDetect, g_board_options.card_present ? 0 : 1);
  PinDrive(writeProtect, g_board_options.card_present && g_board_options.card_write_protected ? 1 : 0);
}

// Every register and every model back to its reset state, the reset cause
// in RCON (its flags are sticky), then what is wired to the chip.
void PowerUpChip(uint32_t rcon) {
  ClockReset();
  SfrResetAll();
  PeripheralsReset();
  SfrStore(RCON.addr, rcon);
  Wiring();
  for (auto fn : powerUpHooks) fn();
  keyWaiting = false;
  keyWaitTurn = false;
  hostHasNothing = false;
  commandFailed = false;   // a reset starts afresh
}

}  // namespace

void BoardCardDetect(bool cardIn) { PinDrive(cardDetect, cardIn ? 0 : 1); }

void BoardService(void) {
  if (!PaceTurn()) return;
  CheckStop();
  ClockRunUntil(Target());
  CheckStop();
}

void BoardIdle(void) { Idle(20 * COUNTS_PER_US); }

void BoardSpend(uint32_t counts) {
  ClockRunUntil(g_board_now + counts);
  KeepPace();
}

void BoardSpin(void) {
  CheckStop();
  uint64_t next = ClockNextDue();
  if (next == CLOCK_NEVER) return;
  ClockRunUntil(next > g_board_now ? next : g_board_now);
  KeepPace();
  CheckStop();
}

namespace {
void KeyWait(bool anyKey) {
  CheckStop();
  if (!keyWaiting) {
    keyWaiting = true;
    keyWaitSince = g_board_now;
  }
  keyWaitTurn = true;
  UsbHostPort *port = g_board_options.usb;
  if (HostHasInput() || switchOffAt != CLOCK_NEVER) return;
  // Machine time that has run, not the wall clock's: the output of the time
  // that has not run yet has not gone out.
  if (g_board_now - keyWaitSince < kKeyWaitBeforeTyping) return;
  for (auto fn : keyWaitHooks) fn();
  if (!port) return;
  bool before = switchOff.load();
  if (anyKey) port->DeviceWaitsForAnyKey();
  else port->DeviceWaitsForKey();
  if (!before && switchOff.load()) {
    // Input has ended: switch off once what is still in the USB buffers has gone.
    switchOff = false;
    switchOffAt = g_board_now + kDrainBeforeSwitchOff;
  }
  hostHasNothing = !HostHasInput();
}
}  // namespace

void BoardKeyWait(void) { KeyWait(false); }
void BoardAnyKeyWait(void) { KeyWait(true); }

void BoardCommandFailed(bool failed) { commandFailed = failed; }

void BoardFileTransfer(bool running) {
  if (g_board_options.usb) g_board_options.usb->FileTransfer(running);
}

void BoardRealTimePeer(bool connected) {
  realTimePeers += connected ? 1 : -1;
  BoardWake();
}

void BoardCheckStop(void) { CheckStop(); }

// The USB stack saw bytes arrive: the key wait is over.
void BoardInputArrived(void) { keyWaiting = false; }

BoardEnd BoardRun(const BoardOptions &opts, void (*firmware)(void)) {
  g_board_options = opts;
  origin = SteadyClock::now();
  realBase = g_board_now;
  skipped = 0;
  switchOff = false;
  resetPressed = false;
  switchOffAt = CLOCK_NEVER;
  limitAt = opts.time_limit > 0 ? g_board_now + (uint64_t)(opts.time_limit * COUNTS_PER_SECOND) : CLOCK_NEVER;
  PaceStart(opts.clock != ClockMode::Manual);
  uint32_t rcon = RCON_POR | RCON_BOR;
  for (;;) {
    PowerUpChip(rcon);
    try {
      firmware();
      break;
    } catch (BoardResetSignal &r) {
      rcon = SfrStored(RCON.addr) | (r.pin ? RCON_EXTR : RCON_SWR);
    } catch (BoardSwitchOffSignal &) {
      break;
    } catch (...) {
      fprintf(stderr, "ondravel: the firmware stopped unexpectedly\n");
      break;
    }
  }
  PaceStop();
  BoardEnd end = g_board_now >= limitAt ? BoardEnd::TimeLimit
                 : commandFailed       ? BoardEnd::EndedInError
                                       : BoardEnd::SwitchedOff;
  for (auto fn : switchOffHooks) fn();
  // Power gone: no event runs and no cable is attached until the next BoardRun.
  g_board_options.usb = nullptr;
  ClockReset();
  SfrResetAll();
  PeripheralsReset();
  switchOff = false;
  switchOffAt = CLOCK_NEVER;
  limitAt = CLOCK_NEVER;
  BoardDue = false;
  return end;
}

void BoardSwitchOff(void) {
  switchOff = true;
  BoardWake();
}

bool BoardSwitchingOff(void) { return switchOff.load() || switchOffAt != CLOCK_NEVER; }

void BoardWake(void) {
  BoardDue = true;
  PaceWake();
}

uint64_t BoardNow(void) { return g_board_now; }

void BoardAdvance(uint64_t counts) {
  uint64_t t = g_board_now + counts;
  if (g_board_options.clock != ClockMode::Manual) skipped += counts;
  ClockRunUntil(t);
}

const BoardOptions &BoardCurrentOptions(void) { return g_board_options; }

static void AddHook(std::vector<void (*)(void)> &hooks, void (*fn)(void)) {
  for (auto f : hooks)
    if (f == fn) return;
  hooks.push_back(fn);
}

void BoardAtSwitchOff(void (*fn)(void)) { AddHook(switchOffHooks, fn); }
void BoardAtPowerUp(void (*fn)(void)) { AddHook(powerUpHooks, fn); }
void BoardAtKeyWait(void (*fn)(void)) { AddHook(keyWaitHooks, fn); }

void BoardPressReset(void) {
  resetPressed = true;
  BoardDue = true;
  BoardWake();
}

void VideoSignalAttach(const uint32_t *frame, int hres, int vres) {
  screenH = hres;
  screenV = vres;
  screenFrame = frame;
}

bool BoardScreen(const uint32_t **frame, int *hres, int *vres) {
  const uint32_t *f = screenFrame.load();
  if (!f) return false;
  *frame = f;
  *hres = screenH.load();
  *vres = screenV.load();
  return true;
}
