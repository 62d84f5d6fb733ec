// The script's transfers, each a chain of master operations: start,
// address, the bytes, stop; every operation's end starts the next.
#include "I2cRemoteMaster.h"
#include <cstring>
#include <sstream>
#include <unistd.h>
#include "Board.h"
#include "Clock.h"
#include "I2cDevice.h"
#include "PinValues.h"

namespace {

// Reads a script into a list of timed transfers and plays it on the bus, driven by clock events
// and by the end of each bus operation. PowerUp sets the first DueEvent; Due counts the transfers
// whose time has come, Begin takes the oldest, and FreeEvent holds it until the bus is free. From
// the start on, Done chooses each next operation by the one that ended and by `stage`, until the
// stop reports the outcome and begins the next waiting transfer.
constexpr uint64_t kBusIdle = COUNTS_PER_MS;   // far longer than any clock period of the bus

}  // namespace

// Appends one transfer for each good line and stops at the first bad one, with its reason in
// `error`. Blank and comment lines are skipped but still counted, so the number in a message is
// the line's place in the file. A write without bytes is accepted: it sends the address alone.
bool ParseI2cScript(const std::string &text, const std::string &name, std::vector<I2cTransfer> &out,
                    std::string &error) {
  std::istringstream in(text);
  std::string line;
  uint64_t last = 0;
  for (int number = 1; std::getline(in, line); number++) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line.substr(0, line.find('#')));
    std::string when, verb, address, word;
    if (!(words >> when)) continue;
    std::string reason;
    I2cTransfer t;
    long v;
    if (!(words >> verb >> address) || (verb != "write" && verb != "read")) {
      reason = "not TIME write ADDR BYTE... or TIME read ADDR COUNT";
    } else if (!ScriptLineTime(when, last, t.at, reason)) {
      // the reason is the time's
    } else if (!I2cNumber(address, 127, v)) {
      reason = "the address is a 7-bit number, 0 to 127";
    } else {
      t.address = (int)v;
      t.read = verb == "read";
      t.count = 0;
      while (words >> word) {
        if (t.read && t.count) {
          reason = "a read takes one count";
          break;
        }
        // A read's count of 0 is refused here because 0 also marks that no count has been read
        // yet.
        if (!I2cNumber(word, t.read ? 65535 : 255, v) || (t.read && v == 0)) {
          reason = t.read ? "a count is 1 to 65535" : "a byte is 0 to 255";
          break;
        }
        if (t.read) t.count = (int)v;
        else t.bytes.push_back((uint8_t)v);
      }
      if (reason.empty() && t.read && !t.count) reason = "a read takes a count";
      if (reason.empty()) {
        last = t.at;
        out.push_back(t);
        continue;
      }
    }
    error = ScriptLineError(name, number, line, reason);
    return false;
  }
  return true;
}

I2cRemoteMaster::I2cRemoteMaster(std::vector<I2cTransfer> s) : I2cMaster(ownLines), script(std::move(s)) {}

I2cRemoteMaster::~I2cRemoteMaster() {
  // Both events carry this object's bare pointer, so they are cancelled whether or not it was
  // attached.
  ClockCancel(DueEvent, this);
  ClockCancel(FreeEvent, this);
  if (!attached) return;
  Abort();
  Unlisten();
  ownLines.Detach();
  I2cPullUpsGive();
}

void I2cRemoteMaster::Attach() {
  if (attached) return;
  attached = true;
  I2cPullUpsTake();
  Listen();
}

void I2cRemoteMaster::PowerUp() {
  Abort();
  ClockCancel(FreeEvent, this);
  poweredAt = BoardNow();
  next = pending = 0;
  current = nullptr;
  waitingForBus = false;
  if (!script.empty()) ClockSchedule(DueEvent, this, poweredAt + script[0].at);
}

void I2cRemoteMaster::DueEvent(void *ctx) { static_cast<I2cRemoteMaster *>(ctx)->Due(); }

void I2cRemoteMaster::Due() {
  // The oldest waiting transfer is script[next - pending]. With times of 10, 10 and 30 ms, the
  // event at 10 ms makes both counts 2: Begin takes script[0] and leaves pending at 1, and the
  // Begin after its stop takes script[1].
  uint64_t now = BoardNow();
  while (next < script.size() && poweredAt + script[next].at <= now) next++, pending++;
  if (next < script.size()) ClockSchedule(DueEvent, this, poweredAt + script[next].at);
  if (!current && pending) Begin();
}

void I2cRemoteMaster::Begin() {
  current = &script[next - pending];
  pending--;
  stage = ADDRESS;
  done = 0;
  got.clear();
  outcome.clear();
  FreeEvent(this);
}

// The bus is free when both lines are high and no start is outstanding, or
// nothing has moved on it for long (a master that went away without a
// stop). Waiting, the master looks again at every stop and now and then.
void I2cRemoteMaster::FreeEvent(void *ctx) {
  I2cRemoteMaster &m = *static_cast<I2cRemoteMaster *>(ctx);
  if (!m.current) return;
  uint64_t now = BoardNow();
  // High lines alone do not show a free bus, as both can be high in the middle of a transfer.
  if (!I2cSda() || !I2cScl() || (I2cBusBusy() && now - I2cLastEdge() < kBusIdle)) {
    m.waitingForBus = true;
    ClockSchedule(FreeEvent, ctx, now + kBusIdle);
    return;
  }
  m.waitingForBus = false;
  m.Start();
}

void I2cRemoteMaster::BusStop() {
  I2cMaster::BusStop();
  // A stop brings the next look forward, so the transfer need not wait out kBusIdle.
  if (waitingForBus) ClockSchedule(FreeEvent, this, BoardNow() + 2 * half);   // the bus free time
}

void I2cRemoteMaster::Done(Op op, const I2cResult &r) {
  if (r.collision) {   // lost the bus to another master: the whole transfer again once it is free
    stage = ADDRESS;
    done = 0;
    got.clear();
    waitingForBus = true;
    ClockSchedule(FreeEvent, this, BoardNow() + 2 * half);
    return;
  }
  const I2cTransfer &t = *current;
  switch (op) {
    case START:
      // Address 0x42 goes out as 0x84 for a write and 0x85 for a read.
      return Send((uint8_t)(t.address << 1 | (t.read ? 1 : 0)));
    case SEND:
      if (!r.ack) {
        outcome = stage == ADDRESS ? "NACK" : "NACK after " + std::to_string(done) + " bytes";
      } else {
        // The acknowledged address comes through here too, while the stage is still ADDRESS, and
        // is not counted. For a write of two bytes, done is 0 after the address, which sends
        // bytes[0], then 1, which sends bytes[1], then 2, which ends it.
        if (stage == WRITING) done++;
        if (t.read) {
          stage = READING;
          return Receive();
        }
        stage = WRITING;
        if (done < t.bytes.size()) return Send(t.bytes[done]);
        outcome = std::to_string(done) + (done == 1 ? " byte" : " bytes");
      }
      stage = STOPPING;
      return Stop();
    case RECEIVE:
      got.push_back(r.byte);
      done++;
      stage = ACKING;
      // Refusing the last byte tells the slave to let go of SDA, which the master needs for its
      // stop.
      return Ack(done == (size_t)t.count);   // not acknowledged: the last one
    case ACK:
      if (done < (size_t)t.count) {
        stage = READING;
        return Receive();
      }
      for (uint8_t b : got) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X", b);
        outcome += (outcome.empty() ? "" : " ") + std::string(hex);
      }
      stage = STOPPING;
      return Stop();
    case STOP:
      // Report reads `current`, so it comes before the pointer is cleared; Begin then sets it
      // anew.
      Report(outcome);
      current = nullptr;
      if (pending) Begin();
      return;
    default:
      return;
  }
}

void I2cRemoteMaster::SwitchedOff() {
  // Only a transfer that has the bus counts as held: one still waiting for it, or already at its
  // stop, ends here without a line. Clearing `current` afterwards makes a FreeEvent still on the
  // clock do nothing.
  if (current && !waitingForBus && stage != STOPPING)
    Report("held after " + std::to_string(done) + (done == 1 ? " byte" : " bytes"));
  Abort();
  current = nullptr;
}

void I2cRemoteMaster::Report(const std::string &what) {
  std::string line = std::string("i2c-master: ") + (current->read ? "read " : "write ") + I2cHex(current->address) +
                     ": " + what;
  outcomes.push_back(line);
  if (!echo) return;
  // A terminal in raw mode needs its carriage return.
  fprintf(stderr, "%s%s", line.c_str(), isatty(STDERR_FILENO) ? "\r\n" : "\n");
}
