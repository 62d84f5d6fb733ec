// Input waiting to be typed into the machine a piece at a time: the rest of
// one line, through its end, and never more than the board's console input
// queue holds (255 unread bytes), so that a piece handed over while the
// machine waits with nothing to read can never overflow it. A longer line
// arrives in several pieces, as if typed without a pause, so the machine
// sees all of it. Not thread-safe: the port that owns it locks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class TypedInput {
 public:
  static constexpr size_t kQueueRoom = 255;

  void Add(const uint8_t *data, size_t n);
  void End();                  // nothing more will be added; a last line without its end gets one
  size_t Held() const { return held.size(); }
  bool Ended() const { return ended; }
  // A piece can be taken: a whole line is held, or a queue's worth of one.
  bool Ready() const { return lineEnds > 0 || held.size() >= kQueueRoom; }
  // The next piece: at most kQueueRoom bytes, the last of them Enter ("\r")
  // when the line ends within it.
  std::string TakePiece();

 private:
  std::deque<uint8_t> held;
  size_t lineEnds = 0;         // line ends in `held`
  bool ended = false;
};
