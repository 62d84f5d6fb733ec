// What --pin, --wire and a stimulus file accept, and the one line each
// mistake gets.
#include <gtest/gtest.h>
#include "Clock.h"
#include "PinValues.h"

namespace {

// Runs each text through ParsePinSetting and compares either the setting or the exact message.
// Rows sit on both sides of the limits: 3.3 V passes and 3.4 V fails, 0.1 Hz and 1e6 Hz pass while
// 0.05 Hz and 2e6 Hz fail. Capitals and a "pin" prefix are accepted.
TEST(PinValues, SettingsAndTheirMistakes) {
  const struct {
    const char *text;
    PinValue::Kind kind;
    double number, duty;    // volts or hertz
    const char *error;      // "" when it parses
  } rows[] = {
      {"3=high", PinValue::High, 0, 50, ""},
      {"0=LOW", PinValue::Low, 0, 50, ""},
      {"20=open", PinValue::Open, 0, 50, ""},
      {"1=1.65v", PinValue::Volts, 1.65, 50, ""},
      {"1=3.3V", PinValue::Volts, 3.3, 50, ""},
      {"pin11=square:1000", PinValue::Square, 1000, 50, ""},
      {"11=square:0.1:25", PinValue::Square, 0.1, 25, ""},
      {"12=square:1e6:99.5", PinValue::Square, 1e6, 99.5, ""},
      {"21=high", PinValue::Open, 0, 0, "pins are 0 to 20"},
      {"-1=high", PinValue::Open, 0, 0, "pins are 0 to 20"},
      {"x=high", PinValue::Open, 0, 0, "pins are 0 to 20"},
      {"3high", PinValue::Open, 0, 0, "not PIN=VALUE, such as 3=high"},
      {"3=hgih", PinValue::Open, 0, 0,
       "not a pin value (high, low, open, a voltage such as 1.65v, or square:HZ[:DUTY])"},
      {"3=", PinValue::Open, 0, 0,
       "not a pin value (high, low, open, a voltage such as 1.65v, or square:HZ[:DUTY])"},
      {"1=3.4v", PinValue::Open, 0, 0, "a voltage is 0 to 3.3 V"},
      {"1=-1v", PinValue::Open, 0, 0, "a voltage is 0 to 3.3 V"},
      {"1=nanv", PinValue::Open, 0, 0,
       "not a pin value (high, low, open, a voltage such as 1.65v, or square:HZ[:DUTY])"},
      {"11=square:0.05", PinValue::Open, 0, 0, "a square wave is 0.1 Hz to 1000000 Hz"},
      {"11=square:2e6", PinValue::Open, 0, 0, "a square wave is 0.1 Hz to 1000000 Hz"},
      {"11=square:", PinValue::Open, 0, 0, "a square wave is 0.1 Hz to 1000000 Hz"},
      {"11=square:100:101", PinValue::Open, 0, 0, "the duty is 0 to 100 percent"},
      {"11=square:100:half", PinValue::Open, 0, 0, "the duty is 0 to 100 percent"},
  };
  for (const auto &r : rows) {
    // Setting and message are new for each row, so nothing carries over from the row before.
    PinSetting s;
    std::string error;
    bool ok = ParsePinSetting(r.text, s, error);
    EXPECT_EQ(error, r.error) << r.text;
    // An empty expected message means the text must parse.
    EXPECT_EQ(ok, !*r.error) << r.text;
    // A refused text has no setting to compare, so the kind and numbers in its row are fillers.
    if (!ok) continue;
    EXPECT_EQ(s.value.kind, r.kind) << r.text;
    // Picks the field that belongs to the kind; high, low and open have no number and compare 0
    // with 0.
    double number = r.kind == PinValue::Volts ? s.value.volts : r.kind == PinValue::Square ? s.value.hz : 0;
    EXPECT_DOUBLE_EQ(number, r.number) << r.text;
    // Only a square wave has its duty checked; other kinds compare 50 with 50. "pin11=square:1000"
    // names no duty and must give the default of 50, while "11=square:0.1:25" must give 25.
    EXPECT_DOUBLE_EQ(r.kind == PinValue::Square ? s.value.duty : 50, r.duty == 0 ? 50 : r.duty) << r.text;
  }
}

TEST(PinValues, Wires) {
  int a, b;
  std::string error;
  EXPECT_TRUE(ParseWire("8-3", a, b, error));
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 3);
  // A pin out of range, a missing end and a third pin all get the same message; only a wire from a
  // pin to itself has its own.
  for (const char *bad : {"8", "8-", "-3", "8-21", "8--3", "a-b", "8-3-1"}) {
    EXPECT_FALSE(ParseWire(bad, a, b, error)) << bad;
    EXPECT_EQ(error, "not two pins 0 to 20 such as 8-3") << bad;
  }
  EXPECT_FALSE(ParseWire("4-4", a, b, error));
  EXPECT_EQ(error, "a wire joins two different pins");
}

// A bare time counts from the start and one with + from the line before, so +100ms after 250ms is
// 350 ms. Comments, blank lines and a CR before the line end are accepted.
TEST(PinValues, StimulusTimesAndLineNumbers) {
  std::vector<StimulusLine> lines;
  std::string error;
  ASSERT_TRUE(ParseStimulusText("# a button\n"
                                "250ms 3 high   # pressed\n"
                                "\n"
                                "+100ms 3 low\r\n"
                                "1.5s pin11 square:10\n"
                                "1.5s 2 open\n"
                                "+20us 1 1.2v\n",
                                "s.txt", lines, error))
      << error;
  // Seven lines of text give five entries, as the comment and the blank line make none. The checks
  // below index the list, so a wrong size must stop the test here.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].at, 250 * COUNTS_PER_MS);
  EXPECT_EQ(lines[1].at, 350 * COUNTS_PER_MS);
  EXPECT_EQ(lines[2].at, 1500 * COUNTS_PER_MS);
  EXPECT_EQ(lines[2].set.pin, 11);
  EXPECT_EQ(lines[3].at, 1500 * COUNTS_PER_MS);   // the same time as the line before is not earlier
  EXPECT_EQ(lines[4].at, 1500 * COUNTS_PER_MS + 20 * COUNTS_PER_US);
  EXPECT_EQ(lines[4].set.value.kind, PinValue::Volts);

  const struct {
    const char *text, *error;
  } bad[] = {
      {"1s 3 high\n2s 3\n", "s.txt line 2 (2s 3): not TIME PIN VALUE"},
      {"1s 3 high extra\n", "s.txt line 1 (1s 3 high extra): not TIME PIN VALUE"},
      {"1 3 high\n", "s.txt line 1 (1 3 high): not a time such as 250ms, 1.5s or +20us"},
      {"-1s 3 high\n", "s.txt line 1 (-1s 3 high): not a time such as 250ms, 1.5s or +20us"},
      {"2s 3 high\n1s 3 low\n", "s.txt line 2 (1s 3 low): earlier than the line before"},
      {"\n\n  1s 33 high  \n", "s.txt line 3 (1s 33 high): pins are 0 to 20"},
      {"1s 3 4v\n", "s.txt line 1 (1s 3 4v): a voltage is 0 to 3.3 V"},
  };
  for (const auto &b : bad) {
    // Drops the entries left from the good script or an earlier row.
    lines.clear();
    EXPECT_FALSE(ParseStimulusText(b.text, "s.txt", lines, error)) << b.text;
    EXPECT_EQ(error, b.error);
  }
  EXPECT_FALSE(ParseStimulus("/nonexistent/s.txt", lines, error));
  // The path is repeated as given, followed by the system's own text for a file that does not
  // exist.
  EXPECT_EQ(error, "cannot read the stimulus /nonexistent/s.txt: No such file or directory");
}

}  // namespace
