// The USB descriptors of the virtual serial port: one configuration with a
// communications interface (abstract control model) and a data interface.
// The vendor and product IDs are configuration.
#include <cstdint>
#include "UsbCdc.h"

#define USB_VID 0x1209u   // vendor ID (a shared test ID; set the real one here)
#define USB_PID 0x0001u   // product ID

#define LO(x) (uint8_t)((x) & 0xFF)
#define HI(x) (uint8_t)(((x) >> 8) & 0xFF)

const uint8_t device_dsc[18] = {
    18, 1,                 // bLength, DEVICE
    LO(0x0200), HI(0x0200),  // bcdUSB 2.0
    2, 0, 0,               // class: communications; subclass, protocol
    8,                     // bMaxPacketSize0
    LO(USB_VID), HI(USB_VID),
    LO(USB_PID), HI(USB_PID),
    LO(0x0100), HI(0x0100),  // bcdDevice
    1, 2, 0,               // iManufacturer, iProduct, iSerialNumber
    1,                     // one configuration
};

const uint8_t configDescriptor1[67] = {
    // configuration
    9, 2, 67, 0, 2, 1, 0, 0xC0, 100,
    // interface 0: communications, abstract control model
    9, 4, 0, 0, 1, 2, 2, 1, 0,
    // CDC header
    5, 0x24, 0x00, LO(0x0110), HI(0x0110),
    // abstract control management: line coding and serial state
    4, 0x24, 0x02, 0x02,
    // union: master interface 0, slave interface 1
    5, 0x24, 0x06, 0, 1,
    // call management: no capabilities, data interface 1
    5, 0x24, 0x01, 0x00, 1,
    // EP2 IN, interrupt, 8 bytes, every 2 ms
    7, 5, 0x82, 0x03, 8, 0, 2,
    // interface 1: CDC data
    9, 4, 1, 0, 2, 0x0A, 0, 0, 0,
    // EP3 OUT, bulk, 64 bytes
    7, 5, 0x03, 0x02, 64, 0, 0,
    // EP3 IN, bulk, 64 bytes
    7, 5, 0x83, 0x02, 64, 0, 0,
};

const uint8_t sd000[4] = {4, 3, LO(0x0409), HI(0x0409)};

const uint8_t sd001[2 + 2 * 12] = {
    sizeof sd001, 3,
    'T', 0, 'i', 0, 'n', 0, 'd', 0, 'a', 0, 'l', 0, 'e', 0, ' ', 0, 'L', 0, 'a', 0, 'b', 0, 's', 0,
};

const uint8_t sd002[2 + 2 * 8] = {
    sizeof sd002, 3, 'O', 0, 'n', 0, 'd', 0, 'r', 0, 'a', 0, 'v', 0, 'e', 0, 'l', 0,
};

const uint8_t *const USB_CD_Ptr[] = {configDescriptor1};
const uint8_t *const USB_SD_Ptr[] = {sd000, sd001, sd002};
