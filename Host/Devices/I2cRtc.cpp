// The clock keeps one number, the seconds since 2000 at a board time, and
// turns it into the calendar (and back) only when the registers are read
// or written.
#include "I2cRtc.h"
#include <ctime>
#include "Board.h"
#include "Clock.h"

namespace {

int Bcd(uint8_t v) { return (v >> 4) * 10 + (v & 15); }
uint8_t ToBcd(int v) { return (uint8_t)((v / 10) << 4 | v % 10); }

// Days from 2000-01-01 to y-m-d, and back (the proleptic Gregorian calendar).
int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int yoe = (int)(y - era * 400);
  int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 730425;   // 730425: 0000-03-01 to 2000-01-01
}

void CivilFromDays(int64_t days, int &y, int &m, int &d) {
  int64_t z = days + 730425;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int doe = (int)(z - era * 146097);
  int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = (int)(yoe + era * 400) + (m <= 2);
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0); }

// 2000-01-01 was a Saturday; Sunday is 0.
int Weekday(int64_t days) { return (int)((days % 7 + 7 + 6) % 7); }

}  // namespace

I2cRtc::I2cRtc(int addr) : I2cDevice("the clock at " + I2cHex(addr), addr) {}

void I2cRtc::Set(int64_t seconds, uint64_t at) {
  base = seconds;
  baseAt = at;
}

int64_t I2cRtc::Now() const {
  if (halted) return base;
  return base + (int64_t)((BoardNow() - baseAt) / COUNTS_PER_SECOND);
}

// Set once, from the PC's clock, in step with its seconds.
void I2cRtc::PowerUp() {
  pointerNext = timeWritten = secondsWritten = false;
  if (set) return;
  set = true;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  localtime_r(&ts.tv_sec, &t);
  int64_t days = DaysFromCivil(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
  uint64_t into = (uint64_t)ts.tv_nsec * COUNTS_PER_SECOND / 1000000000ull;
  uint64_t now = BoardNow();
  Set(days * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec, now > into ? now - into : 0);
  weekdayOffset = 0;
  halted = false;
}

void I2cRtc::Snapshot() {
  int64_t t = Now();
  int64_t days = FloorDiv(t, 86400);
  int secs = (int)(t - days * 86400);
  int y, m, d;
  CivilFromDays(days, y, m, d);
  regs[0] = (uint8_t)(ToBcd(secs % 60) | (halted ? 0x80 : 0));
  regs[1] = ToBcd(secs / 60 % 60);
  regs[2] = ToBcd(secs / 3600);
  regs[3] = (uint8_t)((Weekday(days) + weekdayOffset) % 7 + 1);
  regs[4] = ToBcd(d);
  regs[5] = ToBcd(m);
  regs[6] = ToBcd(((y - 2000) % 100 + 100) % 100);
}

// The time registers as written become the clock. A value out of range
// runs on into the next field, as the calendar arithmetic makes it.
void I2cRtc::ApplyTime() {
  int sec = Bcd(regs[0] & 0x7F), min = Bcd(regs[1] & 0x7F);
  int hour = regs[2] & 0x40 ? Bcd(regs[2] & 0x1F) % 12 + (regs[2] & 0x20 ? 12 : 0) : Bcd(regs[2] & 0x3F);
  int date = Bcd(regs[4] & 0x3F), month = Bcd(regs[5] & 0x1F), year = 2000 + Bcd(regs[6]);
  if (month < 1) month = 1;
  if (month > 12) month = 12;
  if (date < 1) date = 1;
  int64_t days = DaysFromCivil(year, month, date);
  uint64_t now = BoardNow();
  // Writing the seconds starts a new second; otherwise the clock keeps its step.
  uint64_t into = secondsWritten || halted ? 0 : (now - baseAt) % COUNTS_PER_SECOND;
  halted = regs[0] & 0x80;
  Set(days * 86400 + hour * 3600 + min * 60 + sec, now - into);
  weekdayOffset = ((regs[3] - 1 - Weekday(days)) % 7 + 7) % 7;
  timeWritten = secondsWritten = false;
}

I2cTarget::Answer I2cRtc::Address(uint8_t first) {
  if (!Mine(first)) return NACK;
  if (first & 1) {
    Snapshot();
    return TRANSMIT;
  }
  pointerNext = true;
  return RECEIVE;
}

bool I2cRtc::Written(uint8_t byte) {
  if (pointerNext) {
    pointerNext = false;
    pointer = byte & 63;
    Snapshot();   // the fields not written keep the time they have
    return true;
  }
  regs[pointer] = byte;
  if (pointer < 7) timeWritten = true;
  if (pointer == 0) secondsWritten = true;
  pointer = (uint8_t)((pointer + 1) & 63);
  return true;
}

int I2cRtc::NextByte() {
  uint8_t b = regs[pointer];
  pointer = (uint8_t)((pointer + 1) & 63);
  return b;
}

void I2cRtc::Started() {
  if (timeWritten) ApplyTime();
}

void I2cRtc::Stopped() {
  if (timeWritten) ApplyTime();
}
