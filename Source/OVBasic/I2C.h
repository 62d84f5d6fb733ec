// The I2C bus (the chip's I2C1 on pins 12 and 13), master and slave: the
// flag word that the bus's handler, the tick and the statements all change
// (each change one atomic OR or AND), the master's state and request, the
// time-out the tick counts down, the slave's receive ring and reply bytes,
// and the interrupt lines that check_interrupt diverts to.
#pragma once

// Flags of I2C_Status.
#define I2C_ST_ON             0x1        // module on, pins 12 and 13 taken
#define I2C_ST_START_PENDING  0x2        // the bus was busy: the tick sends the start once it is free
#define I2C_ST_NACK           0x10       // an address or data byte was not acknowledged
#define I2C_ST_TIMEOUT        0x20       // the master request timed out
#define I2C_ST_BUSY           0x40       // master request in progress
#define I2C_ST_DONE           0x80       // master request complete, also on failure
#define I2C_ST_MASTER_INT     0x100      // requests do not wait: I2C_IntLine runs when one is done
#define I2C_ST_KEEP_BUS       0x200      // this request ends without a stop
#define I2C_ST_10BIT          0x400      // this request uses a 10-bit address
#define I2C_ST_BUS_HELD       0x800      // this master holds the bus: the next request starts with a repeated start
#define I2C_ST_SEND_PEND      0x1000     // the send phase is not finished
#define I2C_ST_RCV_PEND       0x2000     // a receive phase follows
#define I2C_ST_DISABLING      0x4000     // the master is being disabled
#define I2C_ST_MASTER_EN      0x8000
#define I2C_ST_SLAVE_EN       0x10000
#define I2C_ST_SLAVE_SEND     0x20000    // a remote master is reading from this computer
#define I2C_ST_SLAVE_READ     0x40000    // received bytes may be read
#define I2C_ST_SLAVE_SEND_INT 0x80000    // a remote master wants bytes and none are queued
#define I2C_ST_SLAVE_RCV_INT  0x100000   // the slave has received bytes
#define I2C_ST_SLAVE_OVERFLOW 0x200000   // a received byte is held back: the ring is full

// Master states (I2C_State).
#define I2C_STATE_IDLE        0
#define I2C_STATE_START       1   // start or repeated start sent
#define I2C_STATE_10BIT_HIGH  2   // first byte of a 10-bit address sent
#define I2C_STATE_10BIT_LOW   3   // second byte of a 10-bit address sent, before reading
#define I2C_STATE_READ_ADDR   4   // read address sent
#define I2C_STATE_SENDING     5
#define I2C_STATE_RECEIVING   6
#define I2C_STATE_ACK         7   // acknowledge sent
#define I2C_STATE_STOP        8   // stop sent or seen

extern volatile unsigned int I2C_Status;
extern volatile unsigned int I2C_State;
extern volatile unsigned int I2C_Timer;   // ms before the running request times out, 0 = not armed
extern unsigned int I2C_Timeout;          // set by I2CEN, ms, 0 = none
extern char *I2C_IntLine, *I2C_Slave_Receive_IntLine, *I2C_Slave_Send_IntLine;
extern int ovI2Cvalue;                    // OV.I2C: 0 done, 1 not acknowledged, 2 timed out, 4 general call
extern unsigned int I2C_Addr;             // the device of the master request
extern unsigned int I2C_Prev_Addr;        // the 10-bit address last sent whole while the bus is held; 0xFFFF none
extern unsigned int I2C_Slave_Addr, I2C_Slave_Mask;
extern unsigned char I2C_Send_Buffer[256];   // bytes to send, for master requests and slave replies alike
extern volatile unsigned int I2C_Sendlen, I2C_Rcvlen;
// The next byte to send (master or slave); while the master receives, the count received.
extern volatile unsigned int I2C_Send_Index;
extern volatile unsigned int I2C_Slave_Sendlen;   // slave reply bytes still to send
extern float *I2C_Rcvbuf;                 // the first value the master request receives into
// The slave's receive ring: it holds at most 255 bytes; indexes advance modulo 256.
extern unsigned char I2C_Rcv_Buffer[256];
extern volatile unsigned int I2C_Rcv_Head, I2C_Rcv_Tail;

inline void I2CStatusSet(unsigned int flags) { __atomic_fetch_or(&I2C_Status, flags, __ATOMIC_SEQ_CST); }
inline void I2CStatusClear(unsigned int flags) { __atomic_fetch_and(&I2C_Status, ~flags, __ATOMIC_SEQ_CST); }

void i2c_enable(int bps);
void i2c_disable(void);
void i2c_slave_enable(int options);
void i2c_slave_disable(void);
void i2c_masterCommand(int timer);
void i2c_slave_send(int sendlen);
void i2c_slave_receive(int rcvlen, float *dataptr, float *rcvdlen);
