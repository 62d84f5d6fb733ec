// A 3 x 5 font of the few characters the labels and numbers use.
#include "PanelDraw.h"
#include <cstdio>
#include "Connector.h"
#include "PinPanel.h"

namespace {

// The second row has fewer pins than cells, so its last place stays empty background.
constexpr int kCells = 11;   // per row: pins 0 to 10, then 11 to 20
constexpr int kRowHeight = PANEL_HEIGHT / 2;
constexpr uint32_t kBack = 0xFF202020u, kCell = 0xFF383838u, kInk = 0xFFC0C0C0u, kLit = 0xFF30E030u, kDark = 0xFF104010u;

struct Glyph {
  char c;
  uint16_t rows[5];   // 3 bits a row, the leftmost highest
};
// A 6 is binary 110 and lights the left and middle columns. A new pin mode label needs its letters
// added here, or they come out blank.
constexpr Glyph kFont[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'I', {7, 2, 2, 2, 7}}, {'N', {6, 5, 5, 5, 5}},
    {'A', {2, 5, 7, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'U', {5, 5, 5, 5, 7}}, {'T', {7, 2, 2, 2, 2}},
    {'C', {3, 4, 4, 4, 3}},
};

// Clips to the panel pixel by pixel, so callers may pass rectangles that run over an edge.
void Fill(std::vector<uint32_t> &px, int width, int x, int y, int w, int h, uint32_t colour) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++)
      if (i >= 0 && i < width && j >= 0 && j < PANEL_HEIGHT) px[(size_t)j * width + i] = colour;
}

// Each character advances 4 pixels, 3 for the glyph and 1 for the gap; one that is not in the font
// still takes its place.
void Text(std::vector<uint32_t> &px, int width, int x, int y, const char *s) {
  for (; *s; s++, x += 4)
    for (const Glyph &g : kFont)
      if (g.c == *s)
        for (int r = 0; r < 5; r++)
          for (int b = 0; b < 3; b++)
            if (g.rows[r] >> (2 - b) & 1) Fill(px, width, x + b, y + r, 1, 1, kInk);
}

// At a width of 480 a cell is 43 pixels wide, so pin 13 is row 1, column 2, with x at 86.
void Cell(int pin, int width, int &x, int &y, int &w) {
  int row = pin <= 10 ? 0 : 1, col = row ? pin - 11 : pin;
  w = width / kCells;
  x = col * w;
  y = row * kRowHeight;
}

}  // namespace

void PanelDraw(std::vector<uint32_t> &px, int width) {
  px.assign((size_t)width * PANEL_HEIGHT, kBack);
  for (int pin = 0; pin < CONNECTOR_PINS; pin++) {
    int x, y, w;
    Cell(pin, width, x, y, w);
    PanelPin p = PinPanelRead(pin);
    Fill(px, width, x + 1, y + 1, w - 2, kRowHeight - 2, kCell);
    Fill(px, width, x + 3, y + 3, 5, 5, p.level ? kLit : kDark);
    char number[4];
    snprintf(number, sizeof number, "%d", pin);
    Text(px, width, x + 10, y + 3, number);
    Text(px, width, x + 3, y + 10, PinModeLabel(p.mode));
  }
}

// The inverse of Cell, and the two must change together. The width must be at least kCells, or the
// division is by zero. At 480 the cells end at 473; an x from there on gives column 11 and so -1.
int PanelPinAt(int x, int y, int width) {
  if (x < 0 || y < 0 || y >= PANEL_HEIGHT || x >= width) return -1;
  int w = width / kCells, col = x / w, row = y / kRowHeight;
  int pin = row ? 11 + col : col;
  return col < kCells && pin < CONNECTOR_PINS ? pin : -1;
}
