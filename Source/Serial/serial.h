// The two software serial ports, COM1: (pins 15 to 18, with RTS and CTS)
// and COM2: (pins 19 and 20), as the file layer, the console and the
// program-interrupt poll use them. Each open port has a receive and a
// transmit ring on the heap; the bit engine fills and drains them.
#pragma once

extern int SerialConsole;                       // 0, or the port (1 or 2) that is also the console
extern int com1_buf_size, com2_buf_size;        // bytes in each ring of the port
extern char *com1_interrupt, *com2_interrupt;   // receive interrupt lines, or null
extern int com1_ilevel, com2_ilevel;            // characters waiting that fire them

// Opens the port a specification such as "COM1:9600" names, or raises the
// error that says why not; as_console for OPEN ... AS CONSOLE.
void SerialOpen(char *spec, int as_console);
void SerialClose(int comnbr);                               // port 1 or 2, if it is open
unsigned char SerialPutchar(int comnbr, unsigned char c);   // queues c, waiting while the ring is full
int SerialGetchar(int comnbr);                              // the oldest byte received, -1 if none; never waits
int SerialRxStatus(int comnbr);                             // bytes waiting to be read
int SerialTxStatus(int comnbr);                             // bytes waiting to be sent
