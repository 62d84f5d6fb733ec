// Input typed a piece at a time. A line ends at LF; a CR just before it
// goes (a file with CR LF ends), and Enter is typed in their place.
#include "TypedInput.h"

void TypedInput::Add(const uint8_t *data, size_t n) {
  for (size_t i = 0; i < n; i++) {
    held.push_back(data[i]);
    if (data[i] == '\n') lineEnds++;
  }
}

void TypedInput::End() {
  if (!held.empty() && held.back() != '\n') Add((const uint8_t *)"\n", 1);
  ended = true;
}

std::string TypedInput::TakePiece() {
  std::string piece;
  while (!held.empty() && piece.size() < kQueueRoom) {
    uint8_t b = held.front();
    held.pop_front();
    if (b == '\n') {
      lineEnds--;
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      return piece + '\r';
    }
    piece += (char)b;
  }
  return piece;
}
