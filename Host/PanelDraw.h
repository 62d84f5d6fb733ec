// The pin panel under the screen in the window: pins 0 to 20 in two rows of
// cells, each with its number, what the pin is (IN, AN, OUT, OC, CNT) and a
// lamp lit while the pin is high. Drawn in the window's own pixels; a click
// inside a cell is a click on that pin.
#pragma once
#include <cstdint>
#include <vector>

#define PANEL_HEIGHT 36   // pixels under the screen

// The panel as pixels (0xAARRGGBB), `width` wide and PANEL_HEIGHT high.
void PanelDraw(std::vector<uint32_t> &pixels, int width);
// The pin under a point of the panel, -1 for none.
int PanelPinAt(int x, int y, int width);
