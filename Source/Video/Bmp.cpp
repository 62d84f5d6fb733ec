// The frame buffer as a bottom-up 1-bit bitmap, black and white palette.
// Module: Video.
#include "Video/Bmp.h"
#include "Video/Video.h"

static unsigned char *put16(unsigned char *p, uint32_t v) {
  p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF;
  return p + 2;
}

static unsigned char *put32(unsigned char *p, uint32_t v) {
  p = put16(p, v & 0xFFFF);
  return put16(p, v >> 16);
}

int ScreenBMP(unsigned char *buf, const uint32_t *frame, int hres, int vres) {
  int bytesPerRow = (hres + 31) / 32 * 4;
  int size = BMP_HEADER_SIZE + bytesPerRow * vres;
  unsigned char *p = buf;
  *p++ = 'B'; *p++ = 'M';
  p = put32(p, size);
  p = put32(p, 0);
  p = put32(p, BMP_HEADER_SIZE);
  p = put32(p, 40);
  p = put32(p, hres);
  p = put32(p, vres);
  p = put16(p, 1);
  p = put16(p, 1);
  for (int i = 0; i < 4; i++) p = put32(p, 0);   // compression, image size, resolution
  p = put32(p, 2);
  p = put32(p, 0);
  p = put32(p, 0x00000000);                       // black
  p = put32(p, 0x00FFFFFF);                       // white
  for (int y = vres - 1; y >= 0; y--) {
    const uint32_t *row = frame + y * VA_ROW_WORDS;
    for (int i = 0; i < bytesPerRow; i++)          // each word most significant byte first
      *p++ = (row[i / 4] >> (24 - 8 * (i % 4))) & 0xFF;
  }
  return size;
}
