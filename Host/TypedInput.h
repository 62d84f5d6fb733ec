// Input waiting to be typed into the machine a piece at a time: the rest of
// one line, through its end, and never more than the board's console input
// queue holds (255 unread bytes), so that a piece handed over while the
// machine waits with nothing to read can never overflow it. A longer line
// arrives in several pieces, as if typed without a pause, so the machine
// sees all of it. Piped input: a line ends at CR, LF or CR LF, as a file
// from any system ends its lines, Enter is typed in its place, and a UTF-8
// byte-order mark at the start is not typed. Keys from a terminal go as
// they came, a piece as soon as it is there: only a burst that holds line
// ends (a paste) waits, a line at a time. Not thread-safe: the port locks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

class TypedInput {
 public:
  static constexpr size_t kQueueRoom = 255;
  explicit TypedInput(bool fromTerminal = false) : terminal(fromTerminal), bomChecked(fromTerminal) {}

  void Add(const uint8_t *data, size_t n);
  void End();                  // nothing more will be added; a last line without its end gets one
  void Clear();                // everything held is dropped, as the machine drops keys typed ahead
  // A key from a terminal, as it came: Ctrl-C (true) is for the caller to
  // hand over at once, and takes everything held with it; any other key is
  // held, unless a megabyte already is: beyond that a paste is cut.
  bool Key(uint8_t c);
  size_t Held() const { return held.size(); }
  bool Ended() const { return ended; }
  // A piece can be taken: a whole line is held, or a queue's worth of one
  // (from a terminal: anything).
  bool Ready() const;
  // The next piece: at most kQueueRoom bytes, the last of them the line's
  // end when it ends within it.
  std::string TakePiece();

 private:
  void SkipBom();
  bool terminal;
  std::deque<uint8_t> held;
  size_t lineEnds = 0;         // line ends in `held`
  bool afterCR = false;        // the last byte added was CR: an LF now ends nothing more
  bool bomChecked;             // the start has been looked at for a byte-order mark
  bool ended = false;
};
