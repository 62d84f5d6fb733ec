// Input typed a piece at a time.
#include "TypedInput.h"

namespace {
bool IsLineEnd(uint8_t b) { return b == '\r' || b == '\n'; }
const uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};
constexpr size_t kPastedAtMost = 1024 * 1024;
}  // namespace

void TypedInput::Add(const uint8_t *data, size_t n) {
  for (size_t i = 0; i < n; i++) {
    uint8_t b = data[i];
    bool lfOfCrLf = b == '\n' && afterCR && !terminal;
    afterCR = b == '\r';
    if (lfOfCrLf) continue;
    held.push_back(b);
    if (IsLineEnd(b)) lineEnds++;
  }
  SkipBom();
}

// Decided as soon as the first bytes differ from the mark, or all three came.
void TypedInput::SkipBom() {
  if (bomChecked) return;
  size_t n = held.size() < 3 ? held.size() : 3;
  for (size_t i = 0; i < n; i++)
    if (held[i] != kBom[i]) {
      bomChecked = true;
      return;
    }
  if (n < 3) return;
  held.erase(held.begin(), held.begin() + 3);
  bomChecked = true;
}

void TypedInput::End() {
  bomChecked = true;   // a part of the mark alone is input like any other
  if (!held.empty() && !IsLineEnd(held.back())) Add((const uint8_t *)"\n", 1);
  ended = true;
}

void TypedInput::Clear() {
  held.clear();
  lineEnds = 0;
}

bool TypedInput::Key(uint8_t c) {
  if (c == 3) {
    Clear();
    return true;
  }
  if (held.size() < kPastedAtMost) Add(&c, 1);
  return false;
}

bool TypedInput::Ready() const {
  if (terminal) return !held.empty();
  return bomChecked && (lineEnds > 0 || held.size() >= kQueueRoom);
}

std::string TypedInput::TakePiece() {
  std::string piece;
  while (!held.empty() && piece.size() < kQueueRoom) {
    uint8_t b = held.front();
    held.pop_front();
    if (IsLineEnd(b)) {
      lineEnds--;
      return piece + (terminal ? (char)b : '\r');
    }
    piece += (char)b;
  }
  return piece;
}
