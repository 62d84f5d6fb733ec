// The console character stream: one input ring fed by USB and the keyboard,
// the readers, the output fan-out to screen, serial console and USB, and the
// USB side that T1Interrupt runs every 20 microseconds.
// Module: Main.
#include "Console.h"
#include <cstring>
#include "Hal.h"
#include "Chip.h"
#include "Ondravel.h"
#include "Serial/serial.h"
#include "UsbCdc.h"

volatile unsigned char InpQueue[INP_QUEUE_SIZE];
volatile int InpQueueHead, InpQueueTail;
volatile int OVAbort;
int FileXfr;
volatile char PrintSignonToUSB;
const char SignOn[] = "\rOndravel BASIC Version " VERSION "\r\nCopyright 2026 Tindale Labs\r\n";
static_assert(sizeof SignOn - 1 < USB_TX_SIZE, "the banner is sent in one transmit buffer");

char USB_RxBuf[USB_RX_SIZE];
char USB_TxBuf[2][USB_TX_SIZE];
volatile int USB_Current_TxBuf;
volatile int USB_NbrCharsInTxBuf;
int DelayCnt;
int ConsoleSettling;

#define USB_WAIT_LIMIT 57000

void ConsoleReset(void) {
  USB_NbrCharsInTxBuf = 0;
  USB_Current_TxBuf = 0;
  InpQueueTail = 0;
  InpQueueHead = 0;
  // What the C start-up's clearing of memory gives the chip after a reset.
  OVAbort = 0;
  FileXfr = 0;
  PrintSignonToUSB = 0;
  SerialConsole = 0;
  DelayCnt = 0;
}

// A full ring keeps what it has: storing the 256th byte would make it look empty.
void InpQueuePut(unsigned char c) {
  int next = (InpQueueHead + 1) % INP_QUEUE_SIZE;
  if (next == InpQueueTail) return;
  InpQueue[InpQueueHead] = c;
  InpQueueHead = next;
}

int OVInkey(void) {
  int c = -1;
  if (InpQueueHead != InpQueueTail) {
    c = InpQueue[InpQueueTail];
    InpQueueTail = (InpQueueTail + 1) % INP_QUEUE_SIZE;
  } else if (SerialConsole) {
    c = SerialGetchar(SerialConsole);
    if (c == 3 && !FileXfr) OVAbort = 1;
  }
  if (OVAbort && !ConsoleSettling) longjmp_mark();
  return c;
}

char OVgetchar(void) {
  int c;
  OVCursor(1);
  while ((c = OVInkey()) == -1) {
    BoardKeyWait();
    BoardIdle();
  }
  OVCursor(0);
  if (c == 13) c = 10;
  return (char)c;
}

char OVputchar(char c) {
  if (!FileXfr) VideoPutc(c);
  if (SerialConsole) {
    SerialPutchar(SerialConsole, c);
    if (FileXfr) return c;
  }
  USBPutchar(c);
  return c;
}

void OVPrintString(const char *s) { OVputs(s, (int)strlen(s)); }

namespace {
// No host, or a suspended one: what is sent is dropped, and no wait is owed.
bool UsbGone(void) {
  if (USBDeviceState >= CONFIGURED_STATE && !(U1PWRC & U1PWRC_USUSPEND)) return false;
  USB_NbrCharsInTxBuf = 0;
  DelayCnt = 0;
  return true;
}

// n bytes into the transmit buffer, which has room for them, out of the
// service's way.
void UsbStore(const char *s, int n) {
  IEC0CLR = 1u << IRQ_T1;
  memcpy(&USB_TxBuf[USB_Current_TxBuf][USB_NbrCharsInTxBuf], s, (size_t)n);
  USB_NbrCharsInTxBuf = USB_NbrCharsInTxBuf + n;
  DelayCnt = 0;
  IEC0SET = 1u << IRQ_T1;
}
}  // namespace

// The same as OVputchar for each byte in turn. Without a serial console or
// a transfer, what fits in the transmit buffer goes as one run: nothing can
// run between those bytes on the board either, so only the byte that finds
// the buffer full takes the byte-wise path with its wait.
void OVputs(const char *s, int n) {
  if (FileXfr || SerialConsole) {
    while (n-- > 0) OVputchar(*s++);
    return;
  }
  while (n > 0) {
    // A wait for room below may see the host go.
    if (UsbGone()) {
      VideoPuts(s, n);
      return;
    }
    int room = USB_TX_SIZE - USB_NbrCharsInTxBuf;
    if (room <= 0) {
      OVputchar(*s++);
      n--;
      continue;
    }
    int k = n < room ? n : room;
    VideoPuts(s, k);
    UsbStore(s, k);
    s += k;
    n -= k;
  }
}

void USBPutchar(char c) {
  if (UsbGone()) return;
  // A slow host: wait for the service to swap the buffers out, but only so
  // long; after a time-out bytes are dropped until one can be stored again.
  while (USB_NbrCharsInTxBuf >= USB_TX_SIZE && DelayCnt < USB_WAIT_LIMIT) {
    DelayCnt++;
    BoardIdle();
  }
  if (USB_NbrCharsInTxBuf < USB_TX_SIZE) UsbStore(&c, 1);
}

int CheckAbort(void) {
  if (OVAbort) longjmp_mark();
  return 0;
}

void USBConsoleService(void) {
  if (!(U1OTGSTAT & U1OTGSTAT_VBUSVD)) return;
  USBDeviceTasks();
  if (USBDeviceState != CONFIGURED_STATE) return;
  int n = getsUSBUSART(USB_RxBuf, USB_RX_SIZE);
  for (int i = 0; i < n; i++) {
    unsigned char b = (unsigned char)USB_RxBuf[i];
    InpQueuePut(b);
    if (b == 3 && !FileXfr) OVAbort = 1;
  }
  if (n && PrintSignonToUSB) {
    memcpy(USB_TxBuf[USB_Current_TxBuf], SignOn, sizeof SignOn - 1);
    USB_NbrCharsInTxBuf = sizeof SignOn - 1;
    PrintSignonToUSB = 0;
  }
  if (USB_NbrCharsInTxBuf && cdc_trf_state == CDC_TX_READY) {
    putUSBUSART(USB_TxBuf[USB_Current_TxBuf], (uint8_t)USB_NbrCharsInTxBuf);
    USB_Current_TxBuf = USB_Current_TxBuf == 0 ? 1 : 0;
    USB_NbrCharsInTxBuf = 0;
  }
  CDCTxService();
}

bool USER_USB_CALLBACK_EVENT_HANDLER(int event, void *pdata, uint16_t size) {
  (void)pdata;
  (void)size;
  switch (event) {
    case EVENT_CONFIGURED:
      CDCInitEP();
      break;
    case EVENT_EP0_REQUEST:
      USBCheckCDCRequest();
      break;
    default:   // EVENT_TRANSFER and the rest need nothing
      break;
  }
  return true;
}
