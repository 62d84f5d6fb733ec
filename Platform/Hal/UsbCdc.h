// The USB device stack with its CDC (virtual serial port) function, over
// the byte stream of the PC end of the cable. What the firmware calls and
// what it must supply (the event callback and the descriptor tables).
// The host enumerates the device a few milliseconds after the stack starts
// when the cable is in (VBUSVD set in U1OTGSTAT).
#pragma once
#include <cstdint>

// USBDeviceState values
#define DETACHED_STATE     0
#define ATTACHED_STATE     1
#define POWERED_STATE      2
#define DEFAULT_STATE      4
#define ADR_PENDING_STATE  8
#define ADDRESS_STATE     16
#define CONFIGURED_STATE  32

// events given to USER_USB_CALLBACK_EVENT_HANDLER
#define EVENT_CONFIGURED    1
#define EVENT_EP0_REQUEST   3
#define EVENT_TRANSFER    114

// cdc_trf_state values
#define CDC_TX_READY 0
#define CDC_TX_BUSY  1

#define CDC_DATA_OUT_EP_SIZE 64
#define CDC_DATA_IN_EP_SIZE  64

extern volatile int USBDeviceState;
extern volatile uint8_t cdc_trf_state;

void USBDeviceInit(void);
void USBDeviceTasks(void);
uint8_t getsUSBUSART(char *buffer, uint8_t len);       // received bytes, at most len; never waits
void putUSBUSART(char *data, uint8_t length);          // hand over; the buffer is read while it is sent
void CDCTxService(void);
void CDCInitEP(void);
void USBCheckCDCRequest(void);

// ---- supplied by the firmware ----------------------------------------------------------
bool USER_USB_CALLBACK_EVENT_HANDLER(int event, void *pdata, uint16_t size);
extern const uint8_t device_dsc[18];
extern const uint8_t configDescriptor1[67];
extern const uint8_t *const USB_CD_Ptr[];
extern const uint8_t *const USB_SD_Ptr[];
