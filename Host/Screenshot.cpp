// Same encoder as SAVEBMP, so the screenshot and a SAVEBMP file of the same
// screen are byte for byte the same.
#include "Screenshot.h"
#include <cstdio>
#include <vector>
#include "Board.h"
#include "Video/Bmp.h"

bool WriteScreenshot(const std::string &path) {
  const uint32_t *frame;
  int hres, vres;
  if (!BoardScreen(&frame, &hres, &vres)) return false;
  std::vector<unsigned char> buf(BMP_MAX_SIZE);
  int n = ScreenBMP(buf.data(), frame, hres, vres);
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(buf.data(), 1, (size_t)n, f) == (size_t)n;
  return fclose(f) == 0 && ok;
}
