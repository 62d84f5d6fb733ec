// The screen's private parts: the font, the line interrupt's state and the
// frame-buffer geometry. The rest of the firmware uses the declarations in
// Ondravel.h (VA, plot, pixel, VideoPutc, the drawing primitives).
#pragma once

#define VA_WORDS        6480    // 432 rows of 15 words, in both modes
#define VA_ROW_WORDS    15      // 480 bits a row; composite shows only the first 304
#define CELL_WIDTH      6       // 5 font columns and a blank one
#define CELL_HEIGHT     12      // 10 font rows and two blank ones

// Characters 32 to 127, five columns each, bit j of a column is row j from the top.
extern const unsigned short TEXT_graphic[96][5];

// The vertical state machine of the line interrupt: front porch, vertical
// sync, back porch, picture lines.
extern volatile int VState, VCount;
extern const int VS[4];
extern int VC[4];
extern unsigned int *VPtr;
extern unsigned int zero[3];
