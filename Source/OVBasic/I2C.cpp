// The I2C master and slave. Until the bus is built neither mode can be
// enabled (the statements answer that they are not implemented yet), so
// disabling them only clears what is left in the flag word.
#include "I2C.h"

volatile unsigned int I2C_Status, I2C_State, I2C_Timer;
char *I2C_IntLine, *I2C_Slave_Receive_IntLine, *I2C_Slave_Send_IntLine;

void i2c_disable(void) { I2C_Status = 0; }

void i2c_slave_disable(void) {}
