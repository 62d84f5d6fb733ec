// Enumeration is a short timed script of what a PC does: bus reset, device
// descriptor, address, configuration descriptor, SET_CONFIGURATION, then
// the CDC line coding and control-line requests. The descriptors are read
// and checked as a host would check them; a device the host cannot use stays
// unconfigured and says why on stderr. Data moves one packet per service.
#include "UsbCdc.h"
#include <cstdio>
#include <cstring>
#include "BoardInternal.h"
#include "Clock.h"
#include "RegisterBus.h"
#include "Timer.h"

volatile int USBDeviceState;
volatile uint8_t cdc_trf_state;

namespace {

constexpr uint64_t kStep = COUNTS_PER_MS;          // host's pace through enumeration
constexpr uint64_t kPacketTime = 40 * COUNTS_PER_US;  // one 64-byte bulk packet on the wire

bool started;            // USBDeviceInit has run
uint64_t attachedAt;
bool rejected;
bool endpointsOpen;      // CDCInitEP has run
int requestsPending;     // CDC class requests waiting for USBCheckCDCRequest
const uint8_t *txData;
uint8_t txLen;
bool txOnWire;
uint64_t txDoneAt;
uint64_t lastPutAt;
constexpr uint64_t kBusyAfterPut = 200 * COUNTS_PER_US;
uint64_t serviceAt;      // the last service (USBDeviceTasks) ...
uint64_t activeAt;       // ... and the last time the stack did anything for the firmware

void Active() { activeAt = g_board_now; }

void Reject(const char *why) {
  if (!rejected) fprintf(stderr, "ondravel: USB host cannot use the device: %s\n", why);
  rejected = true;
}

bool DeviceDescriptorOk() {
  const uint8_t *d = device_dsc;
  if (d[0] != 18 || d[1] != 1) return Reject("bad device descriptor"), false;
  if (d[7] != 8 && d[7] != 16 && d[7] != 32 && d[7] != 64) return Reject("bad endpoint 0 size"), false;
  if (d[17] < 1) return Reject("no configuration"), false;
  return true;
}

// Walks the configuration descriptor as a host does: the CDC data interface
// with a bulk OUT and a bulk IN endpoint must be there.
bool ConfigurationOk() {
  const uint8_t *c = USB_CD_Ptr[0];
  if (!c || c[0] != 9 || c[1] != 2) return Reject("bad configuration descriptor"), false;
  int total = c[2] | c[3] << 8;
  bool dataIf = false, bulkIn = false, bulkOut = false;
  for (int i = 0; i < total;) {
    int len = c[i];
    if (len < 2 || i + len > total) return Reject("configuration descriptor runs short"), false;
    if (c[i + 1] == 4) dataIf = dataIf || c[i + 5] == 0x0A;
    if (c[i + 1] == 5 && (c[i + 3] & 3) == 2) {
      if (c[i + 2] & 0x80) bulkIn = true;
      else bulkOut = true;
    }
    i += len;
  }
  if (!dataIf || !bulkIn || !bulkOut) return Reject("no CDC data interface"), false;
  const uint8_t *lang = USB_SD_Ptr[0];
  if (!lang || lang[1] != 3) return Reject("bad string descriptor 0"), false;
  return true;
}

void Enumerate() {
  uint64_t t = g_board_now - attachedAt;
  switch (USBDeviceState) {
    case DETACHED_STATE:
      USBDeviceState = ATTACHED_STATE;
      break;
    case ATTACHED_STATE:
      USBDeviceState = POWERED_STATE;
      break;
    case POWERED_STATE:
      if (t >= kStep) USBDeviceState = DEFAULT_STATE;   // bus reset
      break;
    case DEFAULT_STATE:
      if (t >= 2 * kStep && !rejected && DeviceDescriptorOk()) USBDeviceState = ADDRESS_STATE;
      break;
    case ADDRESS_STATE:
      if (t >= 3 * kStep && !rejected && ConfigurationOk()) {
        USBDeviceState = CONFIGURED_STATE;
        USER_USB_CALLBACK_EVENT_HANDLER(EVENT_CONFIGURED, nullptr, 0);
        requestsPending = 2;   // SET_LINE_CODING, SET_CONTROL_LINE_STATE
      }
      break;
    default:
      break;
  }
}

bool HostAttached() { return g_board_options.usb != nullptr; }

// Sending, enumerating or just sent: the 20 us service tick matters now.
bool Busy() {
  if (cdc_trf_state != CDC_TX_READY) return true;
  if (started && USBDeviceState != CONFIGURED_STATE && HostAttached()) return true;   // enumerating
  return lastPutAt + kBusyAfterPut > g_board_now;
}

// The firmware's service at the last tick found nothing, and nothing has
// come since: no host input, no request, nothing in flight. The firmware's
// own buffer is empty then too, as the service would have sent it.
bool Quiet() {
  // Never served: serviceAt is 0, so activeAt < serviceAt fails. A packet on
  // the wire leaves cdc_trf_state busy, which Busy() sees.
  return activeAt < serviceAt && USBDeviceState == CONFIGURED_STATE && endpointsOpen && requestsPending == 0 &&
         !Busy() && !g_board_options.usb->HasInput();
}

void Reset();
const Peripheral kUsbDevice{"USB device", Reset, Busy};
[[maybe_unused]] const bool registered = PeripheralRegister(kUsbDevice);

void Reset() {
  started = false;
  rejected = false;
  endpointsOpen = false;
  requestsPending = 0;
  txData = nullptr;
  txLen = 0;
  txOnWire = false;
  lastPutAt = 0;
  serviceAt = activeAt = 0;
  USBDeviceState = DETACHED_STATE;
  cdc_trf_state = CDC_TX_READY;
  if (HostAttached()) SfrSetBits(U1OTGSTAT.addr, U1OTGSTAT_VBUSVD);
  // The firmware runs the stack from Timer 1's 20 us tick. While nothing
  // moves, that tick can run late: what it would find waiting wakes the
  // board itself (input from the host), so an idle sleep need not wake for it.
  TimerServes(1, &kUsbDevice, Quiet);
}

}  // namespace

void USBDeviceInit(void) {
  Reset();
  started = true;
  attachedAt = g_board_now;
  SfrSetBits(U1PWRC.addr, U1PWRC_USBPWR);
}

void USBDeviceTasks(void) {
  if (!started || !HostAttached()) return;
  serviceAt = g_board_now;
  if (USBDeviceState != CONFIGURED_STATE) {
    Active();
    Enumerate();
    return;
  }
  if (requestsPending > 0) {
    Active();
    USER_USB_CALLBACK_EVENT_HANDLER(EVENT_EP0_REQUEST, nullptr, 0);
  }
}

void USBCheckCDCRequest(void) {
  if (requestsPending > 0) requestsPending--;
}

void CDCInitEP(void) {
  Active();
  endpointsOpen = true;
}

uint8_t getsUSBUSART(char *buffer, uint8_t len) {
  if (USBDeviceState != CONFIGURED_STATE || !endpointsOpen) return 0;
  UsbHostPort *port = g_board_options.usb;
  uint8_t n = 0;
  while (n < len && n < CDC_DATA_OUT_EP_SIZE) {
    int b = port->ReadByte();
    if (b < 0) break;
    buffer[n++] = (char)b;
  }
  if (n) {
    Active();
    BoardInputArrived();
  }
  return n;
}

void putUSBUSART(char *data, uint8_t length) {
  if (cdc_trf_state != CDC_TX_READY || USBDeviceState != CONFIGURED_STATE) return;
  if (length == 0) return;
  Active();
  txData = (const uint8_t *)data;
  txLen = length;
  lastPutAt = g_board_now;
  cdc_trf_state = CDC_TX_BUSY;
}

void CDCTxService(void) {
  if (cdc_trf_state != CDC_TX_BUSY) return;
  Active();
  if (txOnWire) {
    if (g_board_now < txDoneAt) return;
    txOnWire = false;
    cdc_trf_state = CDC_TX_READY;
    return;
  }
  // The IN endpoint takes the packet now: the bytes are read from the
  // firmware's buffer at this moment.
  uint8_t n = txLen > CDC_DATA_IN_EP_SIZE ? CDC_DATA_IN_EP_SIZE : txLen;
  g_board_options.usb->Write(txData, n);
  txData += n;
  txLen = (uint8_t)(txLen - n);
  if (txLen == 0) {
    txOnWire = true;
    txDoneAt = g_board_now + kPacketTime;
  }
}
