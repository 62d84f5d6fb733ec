// The whole start-up on the manual clock: the settle discards what is typed
// during the first second, the banner goes out, the first typed byte replays
// it, and a trapped exception comes back as the report without AUTORUN.
#include <gtest/gtest.h>
#include "Chip.h"
#include "Ondravel.h"
#include "Main/Console.h"
#include "platform/OnBoard.h"

namespace {

std::string Boot(ScriptPort &port) {
  BoardOptions o;
  o.clock = ClockMode::Manual;
  o.card_present = false;
  o.usb = &port;
  BoardRun(o, firmware_main);
  std::string s;
  for (char c : port.fromDevice)
    if (c != '\r') s += c;
  return s;
}

const std::string kBanner = "Ondravel BASIC Version 2.5Y\nCopyright 2026 Tindale Labs\n";

}  // namespace

TEST(StartUp, TypedDuringTheSettleIsDiscarded) {
  ScriptPort port;
  port.toDevice = "PRINT 99\r";   // typed at once: arrives while the machine settles
  port.lines = {"PRINT 5"};
  EXPECT_EQ(Boot(port), kBanner + "\n> " + kBanner + "PRINT 5\n 5\n> ");
  EXPECT_GE(mSecTimer, 1000u);
}

TEST(StartUp, ExceptionReportThenTheBannerOnFirstInput) {
  ScriptPort port;
  port.lines = {"POKE &H1234, 0, 1", "PRINT 7"};
  std::string out = Boot(port);
  std::string report =
      "Exception code 7 at 0x9D00A1B8\nAn internal error was trapped (sorry).\n"
      "Are you using the PEEK or POKE commands?\n\n> ";
  EXPECT_EQ(out, kBanner + "\n> " + kBanner + "POKE &H1234, 0, 1\n" + report + kBanner + "PRINT 7\n 7\n> ");
  EXPECT_EQ(Autorun, 0);
}

namespace {
bool g_stop_after_start_up;
void StopEvent(void *) { BoardSwitchOff(); }
void StopLater(void) {
  if (g_stop_after_start_up) ClockSchedule(StopEvent, nullptr, BoardNow() + 1500 * COUNTS_PER_MS);
}
}  // namespace

TEST(StartUp, WithoutAUsbHostTheBannerIsOnTheScreenOnly) {
  g_stop_after_start_up = true;
  BoardAtPowerUp(StopLater);
  BoardOptions o;
  o.clock = ClockMode::Manual;
  o.card_present = false;
  BoardRun(o, firmware_main);
  g_stop_after_start_up = false;
  int lit = 0;
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < HRes; x++) lit += pixel(x, y);
  EXPECT_GT(lit, 100);   // the first banner line is drawn
  EXPECT_EQ(USB_NbrCharsInTxBuf, 0);
  EXPECT_EQ(Autorun, 1);
}
