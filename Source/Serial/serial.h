// The two software serial ports, COM1: (pins 15 to 18, with RTS and CTS)
// and COM2: (pins 19 and 20), as the file layer, the console and the
// program-interrupt poll use them. Each open port has a receive and a
// transmit ring on the heap; the bit engine (T5Interrupt, 57,637 ticks a
// second while a port is open) fills and drains them. A ring of N bytes
// holds N - 1 characters; the engine alone advances the receive heads and
// transmit tails, the foreground alone the others.
#pragma once

extern int SerialConsole;                       // 0, or the port (1 or 2) that is also the console
extern int com1, com2;                          // 1 while the port is open
extern int com1_div, com2_div;                  // engine ticks per bit: 3 x 19200 / baud
extern int com1_buf_size, com2_buf_size;        // bytes in each ring of the port
extern unsigned char *com1Rx_buf, *com1Tx_buf, *com2Rx_buf, *com2Tx_buf;
extern volatile int com1Rx_head, com1Rx_tail, com1Tx_head, com1Tx_tail;
extern volatile int com2Rx_head, com2Rx_tail, com2Tx_head, com2Tx_tail;
extern int com1Rx_cnt, com1Rx_start_cnt, com1Tx_cnt, com1Tx_start_cnt;   // bit-timers, in ticks
extern int com2Rx_cnt, com2Rx_start_cnt, com2Tx_cnt, com2Tx_start_cnt;
extern int com1_fc;                             // COM1: opened with RTS/CTS flow control
extern char *com1_interrupt, *com2_interrupt;   // receive interrupt lines, or null
extern int com1_ilevel, com2_ilevel;            // characters waiting that fire them

// Opens the port an open string such as "COM1:9600" names, or raises the
// error that says why not; as_console for OPEN ... AS CONSOLE.
void SerialOpen(char *spec, int as_console);
void SerialClose(int comnbr);                               // port 1 or 2, if it is open
unsigned char SerialPutchar(int comnbr, unsigned char c);   // queues c, waiting while the ring is full
int SerialGetchar(int comnbr);                              // the oldest byte received, -1 if none; never waits
int SerialRxStatus(int comnbr);                             // bytes waiting to be read
int SerialTxStatus(int comnbr);                             // bytes waiting to be sent
