// XMODEM over the console: 128-byte packets with an 8-bit checksum, to
// receive a file onto the card or send one from it. While a transfer runs
// the console is the protocol's (FileXfr): nothing is drawn, byte 3 is
// data, and the board is told so that the PC end passes bytes raw.
#include <cctype>
#include "Hal.h"
#include "Ondravel.h"

#define SOH 1
#define EOT 4
#define ACK 6
#define NAK 21
#define CAN 24

#define XMODEM_DATA 128
#define XMODEM_PACKET (3 + XMODEM_DATA + 1)   // SOH, number, its complement, data, checksum
#define XMODEM_TRIES 16                       // waits for the other end to start, 2 s each
#define XMODEM_RETRIES 25                     // a packet sent again, or a repeat received

// The next console byte within timeout milliseconds, or -1 (also at once
// when an abort is pending).
static int _inbyte(int timeout) {
  PauseTimer = 0;
  for (;;) {
    if (OVAbort) return -1;
    int c = OVInkey();
    if (c != -1) return c;
    if (PauseTimer >= (unsigned int)timeout) return -1;
    BoardIdle();
  }
}

// Discards input until the line has been quiet for 1.5 seconds.
static void flushinput(void) {
  while (_inbyte(1500) >= 0) {
  }
}

static void Cancel(void) {
  for (int i = 0; i < 3; i++) OVputchar(CAN);
}

static const char *xmodemReceive(int fnbr) {
  int expected = 1, allowance = XMODEM_RETRIES;
  char poke = NAK;
  for (;;) {
    int c = -1, tries;
    for (tries = 0; tries < XMODEM_TRIES; tries++) {
      if (poke) OVputchar(poke);
      c = _inbyte(2000);
      if (c == SOH) break;
      if (c == EOT) {
        flushinput();
        OVputchar(ACK);
        return "";
      }
      if (c == CAN) {
        flushinput();
        OVputchar(ACK);
        return "Cancelled by remote";
      }
    }
    if (tries == XMODEM_TRIES) {
      flushinput();
      Cancel();
      return "Remote did not respond";
    }
    poke = 0;
    unsigned char packet[XMODEM_PACKET - 1];   // all but the SOH
    bool whole = true;
    for (unsigned char &b : packet) {
      int r = _inbyte(1000);
      if (r < 0) {
        whole = false;
        break;
      }
      b = (unsigned char)r;
    }
    int number = packet[0];
    unsigned char sum = 0;
    for (int i = 0; i < XMODEM_DATA; i++) sum = (unsigned char)(sum + packet[2 + i]);
    bool good = whole && number == 255 - packet[1] && (number == expected || number == expected - 1) &&
                sum == packet[2 + XMODEM_DATA];
    if (!good) {
      flushinput();
      OVputchar(NAK);
      continue;
    }
    allowance--;
    if (number == expected) {
      for (int i = 0; i < XMODEM_DATA; i++) OVfputc((char)packet[2 + i], fnbr);
      expected = (expected + 1) % 256;
      allowance = XMODEM_RETRIES;
    } else if (allowance == 0) {
      flushinput();
      Cancel();
      return "Too many errors in transmission";
    }
    OVputchar(ACK);
  }
}

static const char *xmodemTransmit(int fnbr) {
  int tries;
  for (tries = 0; tries < XMODEM_TRIES; tries++) {
    int c = _inbyte(2000);
    if (c == NAK) break;
    if (c == CAN && _inbyte(1000) == CAN) {
      OVputchar(ACK);
      flushinput();
      return "Cancelled by remote";
    }
  }
  if (tries == XMODEM_TRIES) {
    Cancel();
    flushinput();
    return "Remote did not respond";
  }
  int number = 1;
  for (;;) {
    unsigned char packet[XMODEM_PACKET] = {};
    packet[0] = SOH;
    packet[1] = (unsigned char)number;
    packet[2] = (unsigned char)(255 - number);
    int n = 0;
    while (n < XMODEM_DATA && !OVfeof(fnbr)) packet[3 + n++] = OVfgetc(fnbr);
    if (n == 0) {
      bool acked = false;
      for (int i = 0; i < 10 && !acked; i++) {
        OVputchar(EOT);
        acked = _inbyte(2000) == ACK;
      }
      flushinput();
      return acked ? "" : "Error closing communications";
    }
    unsigned char sum = 0;
    for (int i = 0; i < XMODEM_DATA; i++) sum = (unsigned char)(sum + packet[3 + i]);
    packet[XMODEM_PACKET - 1] = sum;
    int attempt;
    for (attempt = 0; attempt < XMODEM_RETRIES; attempt++) {
      if (OVAbort) break;
      for (int i = 0; i < XMODEM_PACKET && !OVAbort; i++) OVputchar((char)packet[i]);
      int c = _inbyte(1000);
      if (c == ACK) break;
      if (c == CAN) {
        OVputchar(ACK);
        flushinput();
        return "Cancelled by remote";
      }
    }
    if (attempt == XMODEM_RETRIES || OVAbort) {
      Cancel();
      flushinput();
      return "Too many errors in transmission";
    }
    number = (number + 1) % 256;
  }
}

// The console is the transfer's from the first byte to the last, however
// the transfer ends.
static void Transferring(bool on) {
  FileXfr = on;
  BoardFileTransfer(on);
}

void cmd_xmodem(void) {
  getargs(&cmdline, 3, " ");
  if (argc != 3) error("Invalid syntax");
  char mode = (char)toupper((unsigned char)*argv[0]);
  if (mode != 'R' && mode != 'S') error("Invalid syntax");
  char *name = getCstring(argv[2]);
  int fnbr = FindFreeFileNbr();
  if (fnbr == 0) error("Too many files open");
  OVfopen(name, mode == 'R' ? "w" : "r", fnbr);
  if (OVFilePtr[fnbr - 1] == nullptr) return;   // OPTION ERROR CONTINUE: OV.ERRNO says why
  const char *msg;
  Transferring(true);
  try {
    msg = mode == 'R' ? xmodemReceive(fnbr) : xmodemTransmit(fnbr);
  } catch (...) {
    Transferring(false);
    throw;
  }
  Transferring(false);
  OVfclose(fnbr);
  if (*msg) error(msg);
}
