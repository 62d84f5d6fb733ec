// The I2C bus (the chip's I2C1 on pins 12 and 13), master and slave, as the
// tick, the program-interrupt poll and ClearExternalIO share it: the flag
// word (set and cleared by the bus's handler, the tick and statements), the
// master's state, the request time-out and the interrupt lines.
#pragma once

// Flags of I2C_Status.
#define I2C_ST_START_PENDING  0x2        // the bus was busy: the tick sends the start once it is free
#define I2C_ST_TIMEOUT        0x20       // the master request timed out
#define I2C_ST_DONE           0x80       // master request complete, also on failure
#define I2C_ST_MASTER_INT     0x100      // requests do not wait: I2C_IntLine runs when one is done
#define I2C_ST_SLAVE_SEND_INT 0x80000    // a remote master wants bytes and none are queued
#define I2C_ST_SLAVE_RCV_INT  0x100000   // the slave has received bytes

extern volatile unsigned int I2C_Status;
extern volatile unsigned int I2C_State;   // the master's step, 0 = idle, 1 = start sent
extern volatile unsigned int I2C_Timer;   // ms before the running request times out, 0 = not armed
extern char *I2C_IntLine, *I2C_Slave_Receive_IntLine, *I2C_Slave_Send_IntLine;

void i2c_disable(void);
void i2c_slave_disable(void);
