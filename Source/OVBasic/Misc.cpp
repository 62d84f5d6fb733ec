// The BASIC face of the time base (TIMER, DATE$, TIME$, PAUSE) and the
// program interrupts: the table of armed sources, the poll that diverts a
// running program between statements, SETTICK and IRETURN.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Misc.h"
#include "Ondravel.h"
#include "Hal.h"

s_inttbl inttbl[NBRPINS + 1];
static int InterruptReturnLine;   // the line that was running when the routine was entered

// The text after the "=" operator of an assignment-form statement.
static char *AfterEquals(char *p) {
  while (*p && *p != TKN(T_EQUAL)) p++;
  if (*p == 0) error("Invalid syntax");
  return p + 1;
}

// strtol in base 10 with the board's 32-bit long.
static long Strtol32(const char *p) {
  long v = strtol(p, nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v;
}

// ---- TIMER, DATE$, TIME$ ----------------------------------------------------------

void fun_timer(void) { fret = (float)(unsigned int)mSecTimer; }

void cmd_timer(void) {
  float f = getnumber(AfterEquals(cmdline));
  mSecTimer = f >= 0 ? (f < 4294967296.0f ? (unsigned int)f : UINT_MAX) : (unsigned int)TruncToInt(f);
}

void fun_date(void) {
  sret = GetTempStringSpace();
  snprintf(sret, STRINGSIZE, "%02d-%02d-%04d", (int)day, (int)month, (int)year);
  CtoV(sret);
}

void fun_time(void) {
  sret = GetTempStringSpace();
  snprintf(sret, STRINGSIZE, "%02d:%02d:%02d", (int)hour, (int)minute, (int)second);
  CtoV(sret);
}

void cmd_date(void) {
  char *s = getCstring(AfterEquals(cmdline));
  getargs(&s, 5, "-/");
  if (argc != 5) error("Invalid syntax");
  long d = Strtol32(argv[0]);
  long m = Strtol32(argv[2]);
  long y = Strtol32(argv[4]);
  if (d < 1 || d > 31 || m < 1 || m > 12 || y < 0) error("Invalid date");
  if (y < 100) y += 2000;
  day = (int)d;
  month = (int)m;
  year = (int)y;
}

void cmd_time(void) {
  char *s = getCstring(AfterEquals(cmdline));
  getargs(&s, 5, ":");
  if ((argc & 1) == 0) error("Invalid syntax");
  long h = Strtol32(argv[0]);
  long m = argc >= 3 ? Strtol32(argv[2]) : 0;
  long sec = argc >= 5 ? Strtol32(argv[4]) : 0;
  if (h < 0 || h > 24 || m < 0 || m > 60 || sec < 0 || sec > 60) error("Invalid time");
  hour = (int)h;
  minute = (int)m;
  second = (int)sec;
}

// ---- PAUSE -------------------------------------------------------------------------

void cmd_pause(void) {
  static int interrupted;   // this PAUSE is resumed after an interrupt routine
  if (InterruptReturn == nullptr) {
    if (!interrupted) PauseTimer = 0;
    interrupted = 0;
    unsigned int n = (unsigned int)TruncToInt(getnumber(cmdline));
    while (PauseTimer < n) {
      CheckAbort();
      // A statement run by THEN ... ELSE is a copy that is gone by the time
      // IRETURN would resume it, so such a PAUSE is not interrupted: the
      // routine runs as soon as the IF statement ends.
      if (!inside_then_else && check_interrupt()) {
        char *p = cmdline;
        while (*p != TKN(cmdtoken) && *p != 0) p--;
        InterruptReturn = p;
        interrupted = 1;
        return;
      }
      BoardIdle();
    }
  } else {
    IntPauseTimer = 0;
    unsigned int n = (unsigned int)TruncToInt(getnumber(cmdline));
    while (IntPauseTimer < n) {
      CheckAbort();
      BoardIdle();
    }
  }
}

// ---- program interrupts ----------------------------------------------------------------

unsigned int IntPinMask;

static int Divert(char *line) {
  InterruptReturn = nextstmt;
  InterruptReturnLine = CurrentLineNbr;
  nextstmt = line;
  return 1;
}

// The sources in their order, once something is armed.
__attribute__((noinline)) static int PollSources(void) {
  unsigned int st = I2C_Status;
  if ((st & I2C_ST_MASTER_INT) && (st & I2C_ST_DONE) && I2C_IntLine) {
    I2CStatusClear(I2C_ST_DONE);
    return Divert(I2C_IntLine);
  }
  if ((st & I2C_ST_SLAVE_RCV_INT) && I2C_Slave_Receive_IntLine) {
    I2CStatusClear(I2C_ST_SLAVE_RCV_INT);
    return Divert(I2C_Slave_Receive_IntLine);
  }
  if ((st & I2C_ST_SLAVE_SEND_INT) && I2C_Slave_Send_IntLine) {
    I2CStatusClear(I2C_ST_SLAVE_SEND_INT);
    return Divert(I2C_Slave_Send_IntLine);
  }
  if (com1_interrupt && SerialRxStatus(1) >= com1_ilevel) return Divert(com1_interrupt);
  if (com2_interrupt && SerialRxStatus(2) >= com2_ilevel) return Divert(com2_interrupt);

  for (unsigned int m = IntPinMask & ~1u; m; m &= m - 1) {
    int i = __builtin_ctz(m);
    s_inttbl &t = inttbl[i];
    if (t.intp == nullptr) continue;
    int v = 0;
    ExtInp(i, &v);
    bool fire = t.lohi ? v > t.last : v < t.last;
    t.last = v;
    if (fire) return Divert(t.intp);
  }

  if (inttbl[0].intp) {
    unsigned int t = TickTimer, period = inttbl[0].lohi;
    if (t > period) {
      // What is left once every whole period is taken off, as repeated
      // subtraction leaves it (1..period); a period of 0 fires whenever a
      // millisecond has passed.
      TickTimer = period ? (t - 1) % period + 1 : 0;
      return Divert(inttbl[0].intp);
    }
  }
  return 0;
}

int check_interrupt(void) {
  if (InterruptReturn != nullptr || CurrentLineNbr == 0) return 0;
  // After every statement: with nothing armed this is all it costs.
  if (!InterruptArmed()) return 0;
  return PollSources();
}

void cmd_settick(void) {
  getargs(&cmdline, 3, ",");
  if (argc != 3) error("Invalid syntax");
  int period = getinteger(argv[0]);
  int line = getinteger(argv[2]);
  if (period < 0 || line < 0) error("Number out of bounds");
  if (line == 0) {
    inttbl[0].intp = nullptr;
    return;
  }
  inttbl[0].lohi = (unsigned int)period;
  inttbl[0].intp = findline(line, 1);
  TickTimer = 0;
}

void cmd_ireturn(void) {
  if (InterruptReturn == nullptr) error("Return from interrupt when not in an interrupt");
  checkend(cmdline);
  nextstmt = InterruptReturn;
  CurrentLineNbr = InterruptReturnLine;
  InterruptReturn = nullptr;
}
