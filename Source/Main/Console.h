// The console's own state beyond Ondravel.h: the USB receive buffer and the
// transmit double buffer shared by USBPutchar and the USB service in
// T1Interrupt, and the settle flag that start-up raises while it discards
// input before the prompt loop exists.
// Module: Main.
#pragma once

#define USB_RX_SIZE 128
#define USB_TX_SIZE 64
extern char USB_RxBuf[USB_RX_SIZE];
extern char USB_TxBuf[2][USB_TX_SIZE];
extern volatile int USB_Current_TxBuf;     // the buffer being filled
extern volatile int USB_NbrCharsInTxBuf;   // bytes in it, 0..64
extern int DelayCnt;                       // USBPutchar's wait, kept between calls
extern int ConsoleSettling;                // nonzero: an abort request does not jump

void USBConsoleService(void);              // run by T1Interrupt
void ConsoleReset(void);                   // start-up: queue and buffers empty
void StartUsbConsole(void);                // start-up: ConsoleReset, the USB stack, its 20 us tick
