// The software serial ports: opening from an open string, the
// rings, and the bit engine. Frames are 8N1, least significant bit first,
// idle high. The engine samples a receive line one third of a bit after it
// saw the start bit and then once a bit; it shifts a character out one bit
// per `div` ticks, with a stop bit one tick longer than a bit.
#include "Serial/serial.h"
#include <cstring>
#include "Chip.h"
#include "Hal.h"
#include "Ondravel.h"
#include "OVBasic/External.h"

int SerialConsole;
int com1, com2;
int com1_div, com2_div;
int com1_buf_size, com2_buf_size;
unsigned char *com1Rx_buf, *com1Tx_buf, *com2Rx_buf, *com2Tx_buf;
volatile int com1Rx_head, com1Rx_tail, com1Tx_head, com1Tx_tail;
volatile int com2Rx_head, com2Rx_tail, com2Tx_head, com2Tx_tail;
int com1Rx_cnt, com1Rx_start_cnt, com1Tx_cnt, com1Tx_start_cnt;
int com2Rx_cnt, com2Rx_start_cnt, com2Tx_cnt, com2Tx_start_cnt;
int com1_fc;
char *com1_interrupt, *com2_interrupt;
int com1_ilevel, com2_ilevel;

// Port E bits: COM1: receive RE2, transmit RE3, RTS RE4, CTS RE5; COM2:
// receive RE6, transmit RE7.
#define COM1_RX  (1u << 2)
#define COM1_TX  (1u << 3)
#define COM1_RTS (1u << 4)
#define COM1_CTS (1u << 5)
#define COM2_RX  (1u << 6)
#define COM2_TX  (1u << 7)

#define BIT_TICKS_AT_19200 3
#define T5_PERIOD 1387   // 1388 peripheral clocks: 57,637 ticks a second at 80 MHz
#define SLOWEST_BAUD 75

namespace {

// One port's state by reference, so the engine and the ring code are
// written once for both.
struct Port {
  int &open, &div, &size;
  unsigned char *&rx, *&tx;
  volatile int &rxHead, &rxTail, &txHead, &txTail;
  int &rxCnt, &rxStartCnt, &txCnt, &txStartCnt;
  int *fc;   // null: the port has no flow control
  char *&intLine;
  int &ilevel;
  uint32_t rxBit, txBit;
  int rxPin, txPin;
};

const Port kCom1{com1, com1_div, com1_buf_size, com1Rx_buf, com1Tx_buf,
                 com1Rx_head, com1Rx_tail, com1Tx_head, com1Tx_tail,
                 com1Rx_cnt, com1Rx_start_cnt, com1Tx_cnt, com1Tx_start_cnt,
                 &com1_fc, com1_interrupt, com1_ilevel, COM1_RX, COM1_TX, 15, 16};
const Port kCom2{com2, com2_div, com2_buf_size, com2Rx_buf, com2Tx_buf,
                 com2Rx_head, com2Rx_tail, com2Tx_head, com2Tx_tail,
                 com2Rx_cnt, com2Rx_start_cnt, com2Tx_cnt, com2Tx_start_cnt,
                 nullptr, com2_interrupt, com2_ilevel, COM2_RX, COM2_TX, 19, 20};

// Port 1, any other number port 2, as the callers count them.
const Port &PortOf(int comnbr) { return comnbr == 1 ? kCom1 : kCom2; }

int Waiting(int head, int tail, int size) {
  int n = head - tail;
  return n < 0 ? n + size : n;
}

bool ValidBaud(int baud) {
  for (int b = 19200; b >= SLOWEST_BAUD; b /= 2)
    if (baud == b) return true;
  return false;
}

// An output of the port: its latch first, so it comes up idle (high).
void MakeOutput(uint32_t bit, bool openCollector) {
  LATESET = bit;
  if (openCollector)
    ODCESET = bit;
  else
    ODCECLR = bit;
  TRISECLR = bit;
}

void StartBitEngine(void) {
  if (T5CON != 0) return;
  PR5 = T5_PERIOD;
  T5CON = TCON_ON;   // prescaler 1:1
  IPC5CLR = 7u << IPC_PRIORITY_POS(VEC_T5);
  IPC5SET = 6u << IPC_PRIORITY_POS(VEC_T5);
  IFS0CLR = 1u << IRQ_T5;
  IEC0SET = 1u << IRQ_T5;
}

}  // namespace

void SerialOpen(char *spec, int as_console) {
  getargs(&spec, 13, ":,");
  if (argc != 2 && argc % 2 == 0) error("Invalid COM specification");
  if (as_console && SerialConsole) error("The serial console is already open");
  bool oc = false, fc = false;
  if (argc >= 3 && strcmp(argv[argc - 1], "OC") == 0) {
    oc = true;
    argc -= 2;
  }
  if (argc >= 3 && strcmp(argv[argc - 1], "FC") == 0) {
    fc = true;
    argc -= 2;
  }
  if (argc < 1 || argc > 9) error("Invalid COM specification");
  int baud = 1200;
  if (argc >= 3) {
    baud = getinteger(argv[2]);
    if (!ValidBaud(baud)) error("Invalid baud rate");
  }
  int size = 128;
  if (argc >= 5) {
    size = getinteger(argv[4]);
    if (size < 8) error("Buffer size too small");
  }
  char *line = nullptr;
  if (argc >= 7) line = findline(getinteger(argv[6]), 1);
  int level = 1;
  if (argc == 9) {
    level = getinteger(argv[8]);
    if (level < 1 || level > size) error("Invalid buffer level for interrupt");
  }

  int port = spec[3] == '1' ? 1 : 2;
  const Port &p = PortOf(port);
  if (p.open) error(port == 1 ? "COM1: is already open" : "COM2: is already open");
  if (fc && port == 2) error("No flow control on COM2:");

  // Both rings before anything else: a port that runs out of memory half
  // way must not leave its pins taken, or a ring lost, with the port closed.
  unsigned char *rx = (unsigned char *)getmemory(size);
  unsigned char *tx;
  try {
    tx = (unsigned char *)getmemory(size);
  } catch (...) {
    freememory(rx);
    HeapUsed -= size;
    throw;
  }

  int taken = as_console ? EXT_CONSOLE_RESERVED : EXT_COM_RESERVED;
  int ticksPerBit = 19200 / baud;
  p.ilevel = level;
  p.intLine = line;
  p.size = size;
  p.div = BIT_TICKS_AT_19200 * ticksPerBit;
  if (p.fc) {
    *p.fc = fc;
    if (fc) {
      MakeOutput(COM1_RTS, oc);   // high: ready to receive
      ExtCfg(17, taken);
      TRISESET = COM1_CTS;
      ExtCfg(18, taken);
    }
  }
  p.rxStartCnt = 28 * ticksPerBit;
  p.rx = rx;
  p.rxHead = 0;
  p.rxTail = 0;
  p.rxCnt = 0;
  TRISESET = p.rxBit;
  ExtCfg(p.rxPin, taken);
  p.txStartCnt = 30 * ticksPerBit;
  p.tx = tx;
  p.txHead = 0;
  p.txTail = 0;
  p.txCnt = 0;
  MakeOutput(p.txBit, oc);
  ExtCfg(p.txPin, taken);
  if (as_console) SerialConsole = port;
  p.open = 1;

  StartBitEngine();
  BoardSerialPort(port, baud, fc);
}

void SerialClose(int comnbr) {
  if (SerialConsole == comnbr) SerialConsole = 0;
  if (comnbr == 1 || comnbr == 2) {
    const Port &p = PortOf(comnbr);
    if (p.open) {
      p.open = 0;
      p.intLine = nullptr;
      ExtCfg(p.rxPin, EXT_NOT_CONFIG);
      ExtCfg(p.txPin, EXT_NOT_CONFIG);
      if (p.fc && *p.fc) {
        ExtCfg(17, EXT_NOT_CONFIG);
        ExtCfg(18, EXT_NOT_CONFIG);
      }
      freememory(p.rx);
      freememory(p.tx);
      p.rx = p.tx = nullptr;
      HeapUsed -= 2 * p.size;
      BoardSerialPort(comnbr, 0, false);
    }
  }
  if (!com1 && !com2) {
    IEC0CLR = 1u << IRQ_T5;
    T5CON = 0;
  }
}

unsigned char SerialPutchar(int comnbr, unsigned char c) {
  const Port &p = PortOf(comnbr);
  if (!p.open) return c;   // a binding that outlived its port: the byte goes nowhere
  while ((p.txHead + 1) % p.size == p.txTail) {
    if (OVAbort) {
      p.txHead = 0;
      p.txTail = 0;
      longjmp_mark();
    }
    BoardIdle();
  }
  p.tx[p.txHead] = c;
  p.txHead = (p.txHead + 1) % p.size;
  return c;
}

int SerialGetchar(int comnbr) {
  const Port &p = PortOf(comnbr);
  if (!p.open) return -1;
  if (p.fc && *p.fc) LATESET = COM1_RTS;
  if (p.rxHead == p.rxTail) return -1;
  int c = p.rx[p.rxTail];
  p.rxTail = (p.rxTail + 1) % p.size;
  return c;
}

int SerialRxStatus(int comnbr) {
  const Port &p = PortOf(comnbr);
  return p.open ? Waiting(p.rxHead, p.rxTail, p.size) : 0;
}

int SerialTxStatus(int comnbr) {
  const Port &p = PortOf(comnbr);
  return p.open ? Waiting(p.txHead, p.txTail, p.size) : 0;
}

// ---- the bit engine --------------------------------------------------------------------

namespace {

inline void Receive(const Port &p, unsigned int &shift) {
  if (p.rxCnt == 0) {
    if (PORTE & p.rxBit) return;
    shift = 0;   // a start bit
    p.rxCnt = p.rxStartCnt;
    return;
  }
  if (--p.rxCnt % p.div) return;
  bool high = PORTE & p.rxBit;
  if (p.rxCnt) {
    shift = (shift >> 1) | (high ? 0x100u : 0u);
    return;
  }
  // The stop bit: a frame with a bad start or stop bit is dropped.
  if (!high || (shift & 1)) return;
  p.rx[p.rxHead] = (unsigned char)(shift >> 1);
  p.rxHead = (p.rxHead + 1) % p.size;
  if (p.rxHead == p.rxTail) p.rxTail = (p.rxTail + 1) % p.size;   // full: the oldest goes
  if (p.fc && *p.fc && Waiting(p.rxHead, p.rxTail, p.size) >= p.size - 6) LATECLR = COM1_RTS;
}

inline void Transmit(const Port &p, unsigned int &shift) {
  if (p.txCnt == 0) {
    if (p.txHead == p.txTail) return;
    if (p.fc && *p.fc && !(PORTE & COM1_CTS)) return;
    shift = ((unsigned int)p.tx[p.txTail] << 1) | 0x600u;   // start bit 0, data, stop bits
    p.txTail = (p.txTail + 1) % p.size;
    p.txCnt = p.txStartCnt;
    return;
  }
  if (--p.txCnt % p.div) return;
  if (shift & 1)
    LATESET = p.txBit;
  else
    LATECLR = p.txBit;
  shift >>= 1;
}

}  // namespace

void T5Interrupt(void) {
  static unsigned int com1Rx_byte, com1Tx_byte, com2Rx_byte, com2Tx_byte;
  if (com1) {
    Receive(kCom1, com1Rx_byte);
    Transmit(kCom1, com1Tx_byte);
  }
  if (com2) {
    Receive(kCom2, com2Rx_byte);
    Transmit(kCom2, com2Tx_byte);
  }
  IFS0CLR = 1u << IRQ_T5;
}
