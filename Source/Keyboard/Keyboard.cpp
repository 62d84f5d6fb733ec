// The PS/2 keyboard: frames are assembled bit by bit on the falling edges of
// its clock (RD6, change notice CN15) from its data line (RD7), and each
// complete scan code (set 2) becomes a character in the console input queue.
// Nothing is ever sent to the keyboard.
#include "Ondravel.h"
#include "Hal.h"
#include "Chip.h"

#define PS2_CLOCK (1u << 6)    // RD6, CN15
#define PS2_DATA  (1u << 7)    // RD7, CN16

int PS2State;           // 0 start bit, 1 data bits, 2 parity, 3 stop bit
int KCount;             // data bits still to come
int KParity;            // running parity in bit 7
unsigned char Code;     // the byte being assembled, least significant bit first
char KeyUpCode;         // a break prefix was seen: the next code is a release
char LShift, RShift, LCtrl, CapsLock;

// Scan code set 2 to characters, no Shift (US layout)
const unsigned char keyCodes[128] = {
     0,   22,    0,   18,   16,   14,   15,   25,  // 0x00
     0,   23,   21,   19,   17,    9,  '`',    0,  // 0x08
     0,    0,    0,    0,    0,  'q',  '1',    0,  // 0x10
     0,    0,  'z',  's',  'a',  'w',  '2',    0,  // 0x18
     0,  'c',  'x',  'd',  'e',  '4',  '3',    0,  // 0x20
     0,  ' ',  'v',  'f',  't',  'r',  '5',    0,  // 0x28
     0,  'n',  'b',  'h',  'g',  'y',  '6',    0,  // 0x30
     0,    0,  'm',  'j',  'u',  '7',  '8',    0,  // 0x38
     0,  ',',  'k',  'i',  'o',  '0',  '9',    0,  // 0x40
     0,  '.',  '/',  'l',  ';',  'p',  '-',    0,  // 0x48
     0,    0, '\'',    0,  '[',  '=',    0,    0,  // 0x50
     0,    0,   13,  ']',    0, '\\',    0,    0,  // 0x58
     0,    0,    0,    0,    0,    0,    8,    0,  // 0x60
     0,  '1',    0,  '4',  '7',    0,    0,    0,  // 0x68
   '0',  '.',  '2',  '5',  '6',  '8',   27,    0,  // 0x70
    24,  '+',  '3',  '-',  '*',  '9',    0,    0,  // 0x78
};

// The same with either Shift key held
const unsigned char keySCodes[128] = {
     0,   22,    0,   18,   16,   14,   15,   25,  // 0x00
     0,   23,   21,   19,   17,    9,  '~',    0,  // 0x08
     0,    0,    0,    0,    0,  'Q',  '!',    0,  // 0x10
     0,    0,  'Z',  'S',  'A',  'W',  '@',    0,  // 0x18
     0,  'C',  'X',  'D',  'E',  '$',  '#',    0,  // 0x20
     0,  ' ',  'V',  'F',  'T',  'R',  '%',    0,  // 0x28
     0,  'N',  'B',  'H',  'G',  'Y',  '^',    0,  // 0x30
     0,    0,  'M',  'J',  'U',  '&',  '*',    0,  // 0x38
     0,  '<',  'K',  'I',  'O',  ')',  '(',    0,  // 0x40
     0,  '>',  '?',  'L',  ':',  'P',  '_',    0,  // 0x48
     0,    0,  '"',    0,  '{',  '+',    0,    0,  // 0x50
     0,    0,   13,  '}',    0,  '|',    0,    0,  // 0x58
     0,    0,    0,    0,    0,    0,    8,    0,  // 0x60
     0,  '1',    0,  '4',  '7',    0,    0,    0,  // 0x68
   '0',  '.',  '2',  '5',  '6',  '8',   27,    0,  // 0x70
    24,  '+',  '3',  '-',  '*',  '9',    0,    0,  // 0x78
};

void initKeyboard(void) {
  PS2State = KCount = KParity = 0;   // as after a reset: no frame begun, no key held
  Code = 0;
  KeyUpCode = LShift = RShift = LCtrl = CapsLock = 0;
  TRISDSET = PS2_CLOCK | PS2_DATA;
  CNCONSET = CNCON_ON;
  CNPUESET = (1u << 15) | (1u << 16);
  CNENSET = 1u << 15;                          // the clock only
  IPC6CLR = (7u << IPC_PRIORITY_POS(VEC_CN)) | (3u << IPC_SUBPRIORITY_POS(VEC_CN));
  IPC6SET = 3u << IPC_PRIORITY_POS(VEC_CN);
  IFS1CLR = 1u << (IRQ_CN - 32);
  IEC1SET = 1u << (IRQ_CN - 32);
}

static void KeyCode(unsigned char c) {
  if (c == 0xF0) {
    KeyUpCode = 1;
    return;
  }
  if (KeyUpCode) {
    if (c == 0x12) LShift = 0;
    if (c == 0x59) RShift = 0;
    if (c == 0x14) LCtrl = 0;
    KeyUpCode = 0;
    return;
  }
  switch (c) {
    case 0x12: LShift = 1; return;
    case 0x59: RShift = 1; return;
    case 0x14: LCtrl = 1; return;
    case 0x58: CapsLock = !CapsLock; return;   // every make code, so auto-repeat toggles again
  }
  // 0xE0 is not decoded: its slot is empty and the code after it reads as unprefixed
  unsigned char ch = (LShift || RShift ? keySCodes : keyCodes)[c & 0x7F];
  if (!ch) return;
  if (CapsLock && ch >= 'a' && ch <= 'z') ch -= 0x20;
  if (LCtrl) ch &= 0x1F;
  if (!FileXfr) InpQueuePut(ch);
  if (ch == 3) {                                // Ctrl-C, also during a file transfer
    OVAbort = 1;
    InpQueueTail = 0;
    InpQueueHead = 0;
  }
  PrintSignonToUSB = 0;
}

void CNInterrupt(void) {
  uint32_t port = PORTD;
  if (!(port & PS2_CLOCK)) {
    int d = (port & PS2_DATA) ? 1 : 0;
    switch (PS2State) {
      case 0:
        if (!d) {
          KCount = 8;
          KParity = 0;
          Code = 0;
          PS2State = 1;
        }
        break;
      case 1:
        Code = (unsigned char)((Code >> 1) | (d << 7));
        KParity ^= Code;
        if (--KCount == 0) PS2State = 2;
        break;
      case 2:
        if (d) KParity ^= 0x80;
        PS2State = (KParity & 0x80) ? 3 : 0;    // odd parity over data and parity bit
        break;
      case 3:
        if (d) KeyCode(Code);
        Code = 0;
        PS2State = 0;
        break;
    }
  }
  IFS1CLR = 1u << (IRQ_CN - 32);
}
