// The screen as a 1-bit Windows bitmap: the exact layout SAVEBMP writes,
// shared with the PC program's screenshot so the two files are identical.
// Module: Video.
#pragma once
#include <cstdint>

#define BMP_HEADER_SIZE 62          // file header 14, info header 40, two palette entries
#define BMP_MAX_SIZE    25982       // VGA: 62 + 60 x 432

// Fills buf (at least BMP_MAX_SIZE bytes) from a frame buffer of 15-word rows
// and returns the file's length.
int ScreenBMP(unsigned char *buf, const uint32_t *frame, int hres, int vres);
