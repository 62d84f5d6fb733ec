// The video set-up on the board: the mode pin, the registers of the line
// timing, the monitor cable, and the line interrupt's frame of states.
#include <gtest/gtest.h>
#include "Chip.h"
#include "Ondravel.h"
#include "Video/Video.h"
#include "platform/OnBoard.h"

namespace {

struct Mode {
  bool composite;
  int hres, vres;
  uint32_t pr3, oc3r, brg;
  int sync, back, picture, front;
};

// Runs one frame of line interrupts from the first vertical sync line and
// counts the lines of each state.
void Frame(const Mode &m) {
  VState = 0;
  VCount = 1;
  T3Interrupt();                       // the one front-porch line after set-up
  ASSERT_EQ(VState, 1);
  int lines[4] = {};
  for (int i = 0; i < m.sync + m.back + m.picture + m.front; i++) {
    int s = VState;
    lines[s]++;
    T3Interrupt();
    if (s == 1) {
      EXPECT_EQ(LATF & 2u, 0u) << "vertical sync is active low";
      if (m.composite) {
        EXPECT_EQ((uint32_t)OC3R, 4746u);
      }
    }
    if (s == 2) {
      EXPECT_EQ(LATF & 2u, 2u);
      EXPECT_EQ((uint32_t)OC3R, m.oc3r);
    }
    if (s == 3 && VState == 0) {
      EXPECT_EQ(VPtr, VA + m.picture * 15);
    }
    if (s == 0) {
      EXPECT_EQ(VPtr, VA);
    }
  }
  EXPECT_EQ(lines[1], m.sync);
  EXPECT_EQ(lines[2], m.back);
  EXPECT_EQ(lines[3], m.picture);
  EXPECT_EQ(lines[0], m.front);
  EXPECT_EQ(VState, 1);                // the next frame begins
  EXPECT_EQ(VCount, m.sync);
}

}  // namespace

TEST(VideoSignal, ModePinSetsTheTimingAndTheScreen) {
  const Mode modes[] = {
    {false, 480, 432, 2539, 300, 1, 2, 58, 432, 33},   // 525 lines of 31.75 us
    {true, 304, 216, 5119, 374, 4, 3, 55, 216, 38},    // 312 lines of 64 us
  };
  for (const Mode &m : modes) {
    BoardOptions o;
    o.composite = m.composite;
    OnBoard([&m] {
      initVideo();
      EXPECT_EQ(vga, m.composite ? 0 : 1);
      EXPECT_EQ(HRes, m.hres);
      EXPECT_EQ(VRes, m.vres);
      EXPECT_EQ((uint32_t)PR3, m.pr3);
      EXPECT_EQ((uint32_t)OC3R, m.oc3r);
      EXPECT_EQ((uint32_t)OC3CON, 0x800Du);
      EXPECT_EQ((uint32_t)SPI2BRG, m.brg);
      EXPECT_EQ((uint32_t)SPI2CON, 0xE0008820u);
      EXPECT_EQ((IPC3 >> IPC_PRIORITY_POS(VEC_T3)) & 7u, 7u);
      EXPECT_EQ(LATF & 2u, 2u);
      EXPECT_EQ(LATD & 4u, 4u);
      EXPECT_EQ(TRISD & 4u, 0u);
      const uint32_t *frame;
      int h, v;
      ASSERT_TRUE(BoardScreen(&frame, &h, &v));
      EXPECT_EQ(frame, VA);
      EXPECT_EQ(h * 1000 + v, m.hres * 1000 + m.vres);
      Frame(m);
    }, o);
  }
  HRes = 480;
  VRes = 432;
  vga = 1;
}
