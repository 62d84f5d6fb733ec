// The I2C master and slave: the statements that enable, use and disable
// them, NUM2BYTE and BYTE2NUM, and I2C1Interrupt, which carries every master
// request through its states and serves a remote master byte by byte.
// Module: I2C.
#include <cstring>
#include "I2C.h"
#include "External.h"
#include "Hal.h"
#include "Ondravel.h"

// Drives one I2C module as master, slave or both. A master statement checks its arguments, fills
// the shared lengths, address and buffer, and calls i2c_masterCommand, which only starts the bus;
// I2C1Interrupt then carries the request from state to state until I2C_ST_DONE is set. As a slave,
// the interrupt puts incoming bytes in a ring and holds the clock until the program supplies bytes
// to send. I2C_Status and I2C_State tie the two sides together, so lengths and buffer must be
// complete before a request starts.
#define T_NBR 1
#define T_STR 2

#define I2C_SDA_PIN 12
#define I2C_SCL_PIN 13
#define I2C_MASTER_IRQS ((1u << IRQ_I2C1B) | (1u << IRQ_I2C1M))
#define I2C_SLAVE_IRQ (1u << IRQ_I2C1S)
#define I2C_ST_SLAVE_STATES (I2C_ST_SLAVE_SEND | I2C_ST_SLAVE_READ | I2C_ST_SLAVE_SEND_INT | I2C_ST_SLAVE_RCV_INT)
// The overflow flag is kept apart because i2c_masterCommand clears only the states;
// i2c_slave_receive still has to find it to let the waiting byte in.
#define I2C_ST_SLAVE_ALL (I2C_ST_SLAVE_STATES | I2C_ST_SLAVE_OVERFLOW)

volatile unsigned int I2C_Status, I2C_State, I2C_Timer;
unsigned int I2C_Timeout;
char *I2C_IntLine, *I2C_Slave_Receive_IntLine, *I2C_Slave_Send_IntLine;
// The result of the last transfer: 0 for success, 1 when a device did not acknowledge, 2 after a
// time-out, 4 when this slave was addressed by a general call.
int ovI2Cvalue;
// 0xFFFF in I2C_Prev_Addr means that no device has been addressed; it cannot equal a real address,
// since those end at 1023.
unsigned int I2C_Addr, I2C_Prev_Addr = 0xFFFF, I2C_Slave_Addr, I2C_Slave_Mask;
// Master and slave sends both fill this buffer, and both step through it with I2C_Send_Index.
unsigned char I2C_Send_Buffer[256];
// I2C_Send_Index does double duty: it counts bytes sent, then goes back to 0 and counts the bytes
// received by the master.
volatile unsigned int I2C_Sendlen, I2C_Send_Index, I2C_Rcvlen, I2C_Slave_Sendlen;
float *I2C_Rcvbuf;
unsigned char I2C_Rcv_Buffer[256];
// The ring is empty when head equals tail and full when head is one behind tail, so it holds at
// most 255 of its 256 bytes. SlaveEvent moves the head; i2c_slave_receive and EmptyReceiveRing
// move the tail.
volatile unsigned int I2C_Rcv_Head, I2C_Rcv_Tail;

// The variable a running request receives into. A program that does not
// wait (I2CEN with a line) may erase or clear it meanwhile: the handler
// stores into it only while it is still the variable it was.
static struct {
  int index;
  // For an array this is the start of its storage, not the element received into, which is in
  // I2C_Rcvbuf.
  float *values;
  short bound;
  char name[MAXVARLEN + 1];
} RcvTarget;

// Relies on VarIndex still being the variable just looked up, so it must run before another
// findvar.
static void KeepRcvTarget(float *p) {
  const s_vartbl &v = vartbl[VarIndex];
  RcvTarget.index = VarIndex;
  RcvTarget.values = v.dims[0] ? v.val.fa : p;
  RcvTarget.bound = v.dims[0];
  memcpy(RcvTarget.name, v.name, sizeof RcvTarget.name);
}

// Compares the entry now at the saved index by type, bound, storage address and name, since after
// an erase the same index may belong to another variable.
static bool RcvTargetLives(void) {
  const s_vartbl &v = vartbl[RcvTarget.index];
  float *values = v.dims[0] ? v.val.fa : (float *)&v.val.f;
  return I2C_Rcvbuf && v.type == T_NBR && v.dims[0] == RcvTarget.bound && values == RcvTarget.values &&
         strcmp(v.name, RcvTarget.name) == 0;
}

// ---- the module --------------------------------------------------------------------

// The first enable of either mode switches the module on and takes the pins.
static void ModuleOn(void) {
  // When the other mode has already switched the module on, its pins, priority and last result are
  // left as they are.
  if (I2C_Status & I2C_ST_ON) return;
  I2CStatusSet(I2C_ST_ON);
  ExtCfg(I2C_SDA_PIN, EXT_COM_RESERVED);
  ExtCfg(I2C_SCL_PIN, EXT_COM_RESERVED);
  // The priority field has three bits and the SET register can only add ones, so the old value is
  // cleared with 7 before 5 goes in.
  IPC6CLR = 7u << IPC_PRIORITY_POS(VEC_I2C1);
  IPC6SET = 5u << IPC_PRIORITY_POS(VEC_I2C1);
  ovI2Cvalue = 0;
  I2C1CONCLR = I2CCON_DISSLW;
  I2C1CONSET = I2CCON_ON | I2CCON_STRICT;
}

static void ReleasePins(void) {
  ExtCfg(I2C_SDA_PIN, EXT_NOT_CONFIG);
  ExtCfg(I2C_SCL_PIN, EXT_NOT_CONFIG);
}

void i2c_enable(int bps) {
  // The speed is in kHz, and the divisor counts 80 MHz clocks in half a bit: at 100, 80000000 /
  // 200000 - 2 = 398; at 400 it is 98.
  I2C1BRG = 80000000 / (bps * 2000) - 2;
  if (!(I2C_Status & I2C_ST_MASTER_EN)) {
    // Stale flags are cleared before the interrupts are enabled, or an old event would be served
    // at once. A second enable skips this and only changes the speed.
    IFS0CLR = I2C_MASTER_IRQS;
    IEC0SET = I2C_MASTER_IRQS;
    I2CStatusSet(I2C_ST_MASTER_EN);
  }
  ModuleOn();
}

void i2c_slave_enable(int options) {
  if (options & 1) I2C1CONSET = I2CCON_GCEN;
  else I2C1CONCLR = I2CCON_GCEN;
  if (options & 2) I2C1CONSET = I2CCON_A10M;
  else I2C1CONCLR = I2CCON_A10M;
  // Clock stretching lets the slave hold a remote master until the program has bytes to send or
  // room to receive.
  I2C1CONSET = I2CCON_STREN;
  I2C_Slave_Sendlen = 0;
  I2C1ADD = I2C_Slave_Addr;
  I2C1MSK = I2C_Slave_Mask;
  if (!(I2C_Status & I2C_ST_SLAVE_EN)) {
    IFS0CLR = I2C_SLAVE_IRQ;
    IEC0SET = I2C_SLAVE_IRQ;
    I2CStatusSet(I2C_ST_SLAVE_EN);
  }
  ModuleOn();
}

void i2c_disable(void) {
  // While this flag is set, the interrupt handler neither repeats a request after a collision nor
  // resets the module after a time-out.
  I2CStatusSet(I2C_ST_DISABLING);
  I2CStatusClear(I2C_ST_MASTER_INT | I2C_ST_START_PENDING);
  I2C_IntLine = nullptr;
  I2C_Timer = 0;
  // A bus kept from an earlier request still needs its stop, and the handler must see the stop
  // state to finish it and set I2C_ST_DONE.
  if ((I2C_Status & I2C_ST_BUS_HELD) && !(I2C_Status & I2C_ST_BUSY)) {
    I2C_State = I2C_STATE_STOP;
    I2C1CONSET = I2CCON_PEN;
    // A stop takes a few clocks; a bus held low for good (or the user)
    // ends the wait, and switching the module off below frees the bus.
    unsigned int start = mSecTimer;
    while (!(I2C_Status & I2C_ST_DONE) && !OVAbort && mSecTimer - start < 100) BoardIdle();
  }
  I2CStatusClear(0xFFF0);
  I2C_Sendlen = 0;
  I2C_Rcvlen = 0;
  I2C_State = I2C_STATE_IDLE;
  I2C_Send_Index = 0;
  I2C_Addr = 0;
  I2C_Timeout = 0;
  I2C_Prev_Addr = 0xFFFF;
  I2C_Rcvbuf = nullptr;
  IEC0CLR = I2C_MASTER_IRQS;
  IFS0CLR = I2C_MASTER_IRQS;
  // The module stays on while the slave uses it; i2c_slave_disable makes the same test for the
  // master, so the last one out switches it off.
  if (!(I2C_Status & I2C_ST_SLAVE_EN)) {
    I2C1CONCLR = I2CCON_ON;
    I2C_Status = 0;
  }
  ReleasePins();
}

static void EmptyReceiveRing(void) { I2C_Rcv_Tail = I2C_Rcv_Head; }

void i2c_slave_disable(void) {
  I2C1CONCLR = I2CCON_A10M | I2CCON_GCEN;
  I2C1ADD = 0;
  I2C1MSK = 0;
  I2CStatusClear(0xFF0000);
  I2C_Slave_Sendlen = 0;
  EmptyReceiveRing();
  IEC0CLR = I2C_SLAVE_IRQ;
  IFS0CLR = I2C_SLAVE_IRQ;
  // Lets the clock go in case a remote master is being held on it.
  I2C1CONSET = I2CCON_SCLREL;
  I2C_Slave_Send_IntLine = nullptr;
  I2C_Slave_Receive_IntLine = nullptr;
  I2C_Slave_Addr = 0;
  I2C_Slave_Mask = 0;
  if (!(I2C_Status & I2C_ST_MASTER_EN)) {
    I2C1CONCLR = I2CCON_ON;
    I2C_Status = 0;
  }
  ReleasePins();
}

// Starts the request described by I2C_Addr, I2C_Sendlen and I2C_Rcvlen. The handler leaves these
// alone, so the same call can repeat a request after a collision; that one passes 0 so that the
// time-out already running is not extended.
void i2c_masterCommand(int timer) {
  if (I2C_Sendlen) I2CStatusSet(I2C_ST_SEND_PEND);
  if (I2C_Rcvlen) I2CStatusSet(I2C_ST_RCV_PEND);
  I2CStatusClear(I2C_ST_START_PENDING | I2C_ST_NACK | I2C_ST_TIMEOUT | I2C_ST_DONE | I2C_ST_SLAVE_STATES);
  ovI2Cvalue = 0;
  I2CStatusSet(I2C_ST_BUSY);
  I2C_Send_Index = 0;
  if (timer) I2C_Timer = I2C_Timeout;
  // A bus kept by the previous request takes a repeated start; a plain start is only for a free
  // bus.
  if (I2C_Status & I2C_ST_BUS_HELD) {
    I2C_State = I2C_STATE_START;
    I2C1CONSET = I2CCON_RSEN;
  } else if (I2C1STAT & I2CSTAT_S) {
    I2CStatusSet(I2C_ST_START_PENDING);   // another master has the bus: the tick starts it later
  } else {
    I2C_State = I2C_STATE_START;
    I2C1CONSET = I2CCON_SEN;
  }
}

// Answers a remote master whose clock is held. The first byte goes out here and SlaveEvent sends
// the rest: for 3 bytes the index becomes 1 and 2 are left. The byte must be loaded before the
// clock is released.
void i2c_slave_send(int sendlen) {
  I2C1TRN = I2C_Send_Buffer[0];
  I2CStatusClear(I2C_ST_SLAVE_READ);
  I2C_Send_Index = 1;
  I2C_Slave_Sendlen = sendlen - 1;
  I2C1CONSET = I2CCON_SCLREL;
}

// Copies up to rcvlen bytes with the slave interrupt still running, working on its own copy of the
// tail, and switches the interrupt off only to store that tail.
void i2c_slave_receive(int rcvlen, float *dataptr, float *rcvdlen) {
  int n = 0;
  unsigned int tail = I2C_Rcv_Tail;
  while (n < rcvlen && tail != I2C_Rcv_Head) {
    dataptr[n++] = I2C_Rcv_Buffer[tail];
    tail = (tail + 1) & 0xFF;
  }
  *rcvdlen = (float)n;
  if (!n) return;
  IEC0CLR = I2C_SLAVE_IRQ;
  // A stop served during the copy empties the ring by moving the tail to the head. With the tail
  // at 10, the head at 20 and 5 bytes read, storing 15 after that would bring five old bytes back.
  if (I2C_Rcv_Tail != I2C_Rcv_Head) I2C_Rcv_Tail = tail;
  if (I2C_Status & I2C_ST_SLAVE_OVERFLOW) {
    // there is room now for the byte the remote master is held on
    I2CStatusClear(I2C_ST_SLAVE_OVERFLOW);
    // Raising the flag by hand makes SlaveEvent run once more; it reads the receive register again
    // and stores the byte it had no room for.
    IFS0SET = I2C_SLAVE_IRQ;
  }
  IEC0SET = I2C_SLAVE_IRQ;
}

// ---- the interrupt handler -------------------------------------------------------------

static void MasterFinish(void) {
  // Without the keep option the request is not done yet: it ends when the stop raises its own
  // interrupt. With it, I2C_ST_BUS_HELD and I2C_Prev_Addr survive for the next request.
  if (!(I2C_Status & I2C_ST_KEEP_BUS)) {
    I2C_State = I2C_STATE_STOP;
    I2C1CONSET = I2CCON_PEN;
    return;
  }
  I2C_State = I2C_STATE_IDLE;
  I2CStatusClear(I2C_ST_NACK | I2C_ST_TIMEOUT | I2C_ST_BUSY | I2C_ST_SEND_PEND | I2C_ST_RCV_PEND);
  I2C_Timer = 0;
  I2CStatusSet(I2C_ST_DONE);   // the bus stays held
}

// A refused byte ends the request with a stop even if the bus was to be kept; the stop state turns
// the flag into result 1.
static void MasterFail(void) {
  I2CStatusSet(I2C_ST_NACK);
  I2C_State = I2C_STATE_STOP;
  I2C1CONSET = I2CCON_PEN;
}

// The first byte of a ten-bit address carries its top two bits: for 677, 677 / 256 = 2 and (0x78 +
// 2) * 2 = 0xF4. The low byte, 165, follows.
static void WriteHeader(void) { I2C1TRN = (0x78 + I2C_Addr / 256) * 2; }

// Runs once for each master event. I2C_State names the step that has just finished, and each case
// starts the next one, which raises the next event.
static void MasterEvent(void) {
  // A stop on the bus ends the request whatever step it was in.
  if (I2C1STAT & I2CSTAT_P) I2C_State = I2C_STATE_STOP;
  bool nack = I2C1STAT & I2CSTAT_ACKSTAT;
  switch (I2C_State) {
    case I2C_STATE_IDLE:
      return;
    case I2C_STATE_START:
      // Sending comes first when both directions are pending; the receive follows after a repeated
      // start.
      if (I2C_Status & I2C_ST_SEND_PEND) {
        I2CStatusSet(I2C_ST_BUS_HELD);
        if (!(I2C_Status & I2C_ST_10BIT)) {
          I2C1TRN = I2C_Addr * 2;
          I2C_Prev_Addr = 0xFFFF;
          I2C_State = I2C_STATE_SENDING;
        } else {
          WriteHeader();
          I2C_State = I2C_STATE_10BIT_HIGH;
        }
      } else if (!(I2C_Status & I2C_ST_10BIT)) {
        // The low bit asks for a read: device 80 gives 161, where a send would give 160.
        I2C1TRN = I2C_Addr * 2 + 1;
        I2CStatusSet(I2C_ST_BUS_HELD);
        I2C_State = I2C_STATE_READ_ADDR;
      } else if ((I2C_Status & I2C_ST_BUS_HELD) && I2C_Addr == I2C_Prev_Addr) {
        I2C1TRN = (I2C_Addr / 256) * 2 + 0xF1;
        I2C_State = I2C_STATE_READ_ADDR;
      } else {
        I2CStatusSet(I2C_ST_BUS_HELD);
        WriteHeader();
        I2C_State = I2C_STATE_10BIT_HIGH;
      }
      return;
    case I2C_STATE_10BIT_HIGH:
      if (nack) return MasterFail();
      I2C_Prev_Addr = I2C_Addr;
      I2C1TRN = I2C_Addr & 0xFF;
      // With nothing to send, the low address byte is followed by a repeated start that turns to
      // reading.
      I2C_State = (I2C_Status & I2C_ST_SEND_PEND) ? I2C_STATE_SENDING : I2C_STATE_10BIT_LOW;
      return;
    case I2C_STATE_10BIT_LOW:
      if (nack) return MasterFail();
      I2C_State = I2C_STATE_START;
      I2C1CONSET = I2CCON_RSEN;
      return;
    case I2C_STATE_READ_ADDR:
      if (nack) return MasterFail();
      I2C_State = I2C_STATE_RECEIVING;
      I2C1CONSET = I2CCON_RCEN;
      return;
    case I2C_STATE_SENDING:
      if (nack) return MasterFail();
      // The event after the address finds index 0, so with 2 bytes the third event finds index 2
      // and knows that the last byte was acknowledged.
      if (I2C_Send_Index >= I2C_Sendlen) {
        I2CStatusClear(I2C_ST_SEND_PEND);
        // The index counts received bytes from here on.
        I2C_Send_Index = 0;
        if (I2C_Status & I2C_ST_RCV_PEND) {
          I2C_State = I2C_STATE_START;
          I2C1CONSET = I2CCON_RSEN;
          return;
        }
        return MasterFinish();
      }
      I2C1TRN = I2C_Send_Buffer[I2C_Send_Index];
      I2C_Send_Index = I2C_Send_Index + 1;
      return;
    case I2C_STATE_RECEIVING: {
      unsigned int byte = I2C1RCV & 0xFF;
      // The byte is dropped if the variable has gone, but the index still moves, so the transfer
      // ends properly on the bus.
      if (RcvTargetLives()) I2C_Rcvbuf[I2C_Send_Index] = (float)byte;
      I2C_Send_Index = I2C_Send_Index + 1;
      // An acknowledge asks the device for another byte, and refusing the last one tells it to
      // stop: of 3 bytes, two are acknowledged and the third is not.
      if (I2C_Send_Index < I2C_Rcvlen) I2C1CONCLR = I2CCON_ACKDT;
      else I2C1CONSET = I2CCON_ACKDT;
      I2C1CONSET = I2CCON_ACKEN;
      I2C_State = I2C_STATE_ACK;
      return;
    }
    case I2C_STATE_ACK:
      if (I2C_Send_Index < I2C_Rcvlen) {
        I2C_State = I2C_STATE_RECEIVING;
        I2C1CONSET = I2CCON_RCEN;
        return;
      }
      return MasterFinish();
    default:   // I2C_STATE_STOP
      I2C_Send_Index = 0;
      I2C_Slave_Sendlen = 0;
      I2C_Timer = 0;
      EmptyReceiveRing();
      I2C_State = I2C_STATE_IDLE;
      // The flag has to be read before the next statement clears it. Otherwise the result stays at
      // the 0 set when the request began.
      if (I2C_Status & I2C_ST_NACK) ovI2Cvalue = 1;
      I2CStatusClear(I2C_ST_NACK | I2C_ST_TIMEOUT | I2C_ST_BUSY | I2C_ST_10BIT | I2C_ST_BUS_HELD | I2C_ST_SEND_PEND |
                     I2C_ST_RCV_PEND | I2C_ST_SLAVE_ALL);
      I2C1CONSET = I2CCON_SCLREL;
      I2C_Prev_Addr = 0xFFFF;
      // Set last, since a waiting statement goes on as soon as it sees this.
      I2CStatusSet(I2C_ST_DONE);
      return;
  }
}

// The slave's transfer is over (a stop, or a remote master that wants no more).
static void SlaveEnd(void) {
  I2CStatusClear(I2C_ST_SLAVE_ALL);
  I2C_Slave_Sendlen = 0;
  EmptyReceiveRing();
  I2C1CONSET = I2CCON_SCLREL;
}

// Serves one byte of a remote master. The status bits sort it by direction and by address or data;
// the clock is released only when the slave is ready for the next byte.
static void SlaveEvent(void) {
  unsigned int stat = I2C1STAT;   // as it was when the byte came, before reading it empties RBF
  unsigned char data = (unsigned char)I2C1RCV;
  if (!(stat & I2CSTAT_S) || (stat & I2CSTAT_P)) return SlaveEnd();
  if (!(stat & I2CSTAT_R_W)) {
    // An address byte only opens the transfer and is not stored.
    if (!(stat & I2CSTAT_D_A)) {
      I2C_Slave_Sendlen = 0;
      ovI2Cvalue = (stat & I2CSTAT_GCSTAT) ? 4 : 0;
      if (stat & I2CSTAT_RBF) I2C1CONSET = I2CCON_SCLREL;
      return;
    }
    // With the tail at 0 the ring is full when the head is at 255.
    if (((I2C_Rcv_Head + 1) & 0xFF) == I2C_Rcv_Tail) {
      I2CStatusSet(I2C_ST_SLAVE_OVERFLOW);   // the ring is full: the clock stays stretched
    } else {
      I2C_Rcv_Buffer[I2C_Rcv_Head] = data;
      I2C_Rcv_Head = (I2C_Rcv_Head + 1) & 0xFF;
      I2C1CONSET = I2CCON_SCLREL;
    }
    I2CStatusClear(I2C_ST_SLAVE_SEND);
    I2CStatusSet(I2C_ST_SLAVE_READ | I2C_ST_SLAVE_RCV_INT);
    return;
  }
  // A new read request drops what was left of an earlier send, so the program is asked for fresh
  // data.
  if (!(stat & I2CSTAT_D_A)) {
    I2CStatusSet(I2C_ST_SLAVE_SEND);
    I2C_Slave_Sendlen = 0;
    I2C_Send_Index = 0;
  }
  // The remote master refused the last byte, which means that it wants no more.
  if (stat & I2CSTAT_ACKSTAT) return SlaveEnd();
  if (I2C_Slave_Sendlen == 0) {
    I2CStatusSet(I2C_ST_SLAVE_SEND_INT);   // the clock stays stretched until I2CSSEND
    return;
  }
  I2C1TRN = I2C_Send_Buffer[I2C_Send_Index];
  I2C_Send_Index = I2C_Send_Index + 1;
  I2CStatusClear(I2C_ST_SLAVE_READ);
  I2C_Slave_Sendlen = I2C_Slave_Sendlen - 1;
  I2C1CONSET = I2CCON_SCLREL;
}

// The order matters: a time-out clears the master flag so that MasterEvent does not take it for a
// finished step, and a collision restarts the request before ordinary events are served.
void I2C1Interrupt(void) {
  if ((IFS0 & (1u << IRQ_I2C1M)) && (I2C_Status & I2C_ST_TIMEOUT)) {
    I2CStatusClear(I2C_ST_START_PENDING | I2C_ST_NACK | I2C_ST_TIMEOUT | I2C_ST_BUSY | I2C_ST_KEEP_BUS | I2C_ST_10BIT |
                   I2C_ST_BUS_HELD | I2C_ST_SEND_PEND | I2C_ST_RCV_PEND);
    if (!(I2C_Status & I2C_ST_DISABLING)) {
      I2C1CONCLR = I2CCON_ON;   // a reset of the module lets go of the bus
      I2C1STATCLR = I2CSTAT_BCL;
      I2C1CONSET = I2CCON_ON;
      I2C_State = I2C_STATE_IDLE;
      I2C_Send_Index = 0;
      I2C_Prev_Addr = 0xFFFF;
      I2CStatusSet(I2C_ST_DONE);
      ovI2Cvalue = 2;
      IFS0CLR = 1u << IRQ_I2C1M;
    }
  }
  if (IFS0 & (1u << IRQ_I2C1B)) {
    I2C1STATCLR = I2CSTAT_BCL;
    I2CStatusClear(I2C_ST_BUSY | I2C_ST_BUS_HELD | I2C_ST_SEND_PEND | I2C_ST_RCV_PEND);
    I2C_State = I2C_STATE_IDLE;
    I2C_Prev_Addr = 0xFFFF;
    // The lengths, address and buffer are still as the statement left them, and i2c_masterCommand
    // sets the pending flags again from the lengths.
    if (!(I2C_Status & I2C_ST_DISABLING)) i2c_masterCommand(0);   // the whole request again
    else I2CStatusSet(I2C_ST_DONE);
    IFS0CLR = 1u << IRQ_I2C1B;
  }
  if (IFS0 & (1u << IRQ_I2C1M)) {
    MasterEvent();
    IFS0CLR = 1u << IRQ_I2C1M;
  }
  if (IFS0 & (1u << IRQ_I2C1S)) {
    SlaveEvent();
    IFS0CLR = 1u << IRQ_I2C1S;
  }
}

// ---- statements ----------------------------------------------------------------------------

// A statement that waits for its request: the user may give up on it (with
// no time-out nothing else ends a request that a device holds for ever),
// and it then ends as a time-out would, the module reset.
static void WaitForRequest(void) {
  while (!(I2C_Status & I2C_ST_DONE)) {
    if (OVAbort) {
      // This flag together with a raised master interrupt is what I2C1Interrupt takes as a
      // time-out.
      I2CStatusSet(I2C_ST_TIMEOUT);
      IFS0SET = 1u << IRQ_I2C1M;
      BoardService();
      CheckAbort();
    }
    BoardIdle();
  }
  I2CStatusClear(I2C_ST_DONE);
}

static void StartRequest(void) {
  i2c_masterCommand(1);
  // With an interrupt line the statement returns at once and the request finishes behind the
  // running program.
  if (!(I2C_Status & I2C_ST_MASTER_INT)) WaitForRequest();
}

// Must come before the address, buffer or lengths are touched, because a running request is still
// using them.
static void CheckMaster(void) {
  if (!(I2C_Status & I2C_ST_MASTER_EN)) error("Master I2C has not been enabled");
  if (I2C_Status & I2C_ST_BUSY) error("Previous master I2C request has not completed");
}

// The option and the device address of I2CSEND and I2CRCV (a receive cannot
// use the general call address 0).
static void MasterAddress(char *address, char *option, bool receiving) {
  int opt = getinteger(option);
  if (opt < 0 || opt > 3) error("Option must be between 0 and 3");
  if (opt & 1) I2CStatusSet(I2C_ST_KEEP_BUS);
  else I2CStatusClear(I2C_ST_KEEP_BUS);
  if (opt & 2) I2CStatusSet(I2C_ST_10BIT);
  else I2CStatusClear(I2C_ST_10BIT);
  int addr = getinteger(address);
  if (opt & 2) {
    if (addr < 0 || addr > 1023) error("Invalid 10 bit device address");
  } else if (!((addr == 0 && !receiving) || (addr >= 8 && addr <= 119))) {
    error("Invalid 7 bit device address");
  }
  // Bits set in the slave's mask do not count in the comparison. With slave address 32 and mask 3,
  // 34 is refused because both sides give 35, while 36 gives 39 and passes.
  if ((I2C_Status & I2C_ST_SLAVE_EN) &&
      (((unsigned int)addr | I2C_Slave_Mask) == (I2C_Slave_Addr | I2C_Slave_Mask)))
    error("I2C device address matches local slave address");
  I2C_Addr = (unsigned int)addr;
}

// The bytes to send, from the items at argv[first]: as many values as the
// length, or (a length above 1 and one item) a string or an element of a
// one-dimensional numeric array, from which the bytes are taken in order.
static void SendData(char **argv, int argc, int first, int len, const char *notFound) {
  // Items and commas alternate in argv: with first 6 and argc 11 there are (11 - 6 + 1) / 2 = 3
  // items.
  int items = (argc - first + 1) / 2;
  // A length of 1 is taken as a number, so a string or whole array can only be given for longer
  // sends.
  if (len == 1 || items > 1) {
    if (items != len) error("Insufficient arguments for send length");
    // Only the low eight bits are kept: 257 is sent as 1.
    for (int i = 0; i < len; i++) I2C_Send_Buffer[i] = (unsigned char)getinteger(argv[first + 2 * i]);
    return;
  }
  void *p = IsNameStart(*argv[first]) ? findvar(argv[first], V_NOFIND_NULL) : nullptr;
  if (!p) error(notFound);
  const s_vartbl &v = vartbl[VarIndex];
  if (v.type == T_STR && v.dims[0] == 0) {
    // a string shorter than the length gives the rest of its storage, as on the board
    memcpy(I2C_Send_Buffer, (char *)p + 1, (size_t)len);
    return;
  }
  if (v.type != T_NBR || v.dims[0] == 0 || v.dims[1] != 0)
    error("Variable not a one dimensional numeric array or a string");
  float *f = (float *)p;
  // Counts the elements from the given one to the end. With base 0 and an upper bound of 9,
  // starting at element 4 leaves 10 - 4 = 6, so a length of 7 fails.
  if (v.dims[0] - OptionBase + 1 - (f - v.val.fa) < len) error("Insufficient data in array");
  for (int i = 0; i < len; i++) I2C_Send_Buffer[i] = (unsigned char)OVround(f[i]);
}

static int Length(char *item, const char *message) {
  int n = getinteger(item);
  // The upper limit keeps a send within the 256 bytes of I2C_Send_Buffer.
  if (n < 1 || n > 255) error(message);
  return n;
}

// A numeric variable to receive `len` values: a plain variable for one, else
// an element of a one-dimensional array with room from it on.
static float *ReceiveVariable(char *item, int len) {
  float *p = (float *)findvar(item, V_NOFIND_NULL);
  if (!p) error("Receive variable not found");
  const s_vartbl &v = vartbl[VarIndex];
  if (v.type != T_NBR) error("Receive variable not numeric");
  if (v.dims[1] != 0) error("Array must be one dimensional");
  if (v.dims[0] != 0) {
    if (v.dims[0] - OptionBase + 1 - (p - v.val.fa) < len) error("Insufficient space in array");
  } else if (len != 1) {
    error("Receive length not 1 and variable not an array");
  }
  return p;
}

void cmd_i2cEnable(void) {
  getargs(&cmdline, 5, ",");
  if (argc != 3 && argc != 5) error("Invalid syntax");
  int speed = getinteger(argv[0]);
  if (speed < 10 || speed > 400) error("Invalid I2C baud rate (must be 10 - 400)");
  int timeout = getinteger(argv[2]);
  // 0 switches the time-out off, as I2C_Timer is then loaded with 0.
  if (timeout < 0 || (timeout > 0 && timeout < 100)) error("Invalid I2C timeout value (must be 0 or greater than 100)");
  I2C_Timeout = (unsigned int)timeout;
  if (I2C_Status & I2C_ST_BUSY) error("Previous master I2C request has not completed");
  if (argc == 5) {
    I2C_IntLine = findline(getinteger(argv[4]), 1);
    I2CStatusSet(I2C_ST_MASTER_INT);
  } else {
    I2C_IntLine = nullptr;
    I2CStatusClear(I2C_ST_MASTER_INT);
  }
  i2c_enable(speed);
}

void cmd_i2cDisable(void) {
  checkend(cmdline);
  i2c_disable();
}

void cmd_i2cSend(void) {
  getargs(&cmdline, 255, ",");
  // Four items and three commas make 7, and an odd count rules out a trailing comma.
  if ((argc & 1) == 0 || argc < 7) error("Invalid syntax");
  CheckMaster();
  MasterAddress(argv[0], argv[2], false);
  int len = Length(argv[4], "Invalid send length");
  SendData(argv, argc, 6, len, "Variable/argument not found");
  I2C_Sendlen = (unsigned int)len;
  // Clears the length left by an earlier receive, which would otherwise add a receive phase to
  // this send.
  I2C_Rcvlen = 0;
  StartRequest();
}

void cmd_i2cReceive(void) {
  getargs(&cmdline, 255, ",");
  // 7 is a plain receive and 11 or more sends first; 9 would be a send length with no data.
  if ((argc & 1) == 0 || argc < 7 || argc == 9) error("Invalid syntax");
  CheckMaster();
  MasterAddress(argv[0], argv[2], true);
  int len = Length(argv[4], "Invalid receive length");
  float *buf = ReceiveVariable(argv[6], len);
  // Has to come before SendData, whose own findvar may move VarIndex to another variable.
  KeepRcvTarget(buf);
  int sendlen = 0;
  if (argc >= 11) {
    sendlen = Length(argv[8], "Invalid I2C send length");
    SendData(argv, argc, 10, sendlen, "Variable not found");
  }
  I2C_Rcvbuf = buf;
  I2C_Rcvlen = (unsigned int)len;
  I2C_Sendlen = (unsigned int)sendlen;
  StartRequest();
}

void cmd_i2cSlaveEnable(void) {
  getargs(&cmdline, 9, ",");
  if (argc != 9) error("Invalid syntax");
  int opt = getinteger(argv[4]);
  if (opt < 0 || opt > 3) error("Invalid options - must be 0, 1, 2 or 3");
  int addr = getinteger(argv[0]), mask = getinteger(argv[2]);
  if (opt & 2) {
    if (addr < 0 || addr > 1023) error("Invalid 10 bit device address");
    if (mask < 0 || mask > 1023) error("Invalid 10 bit address mask");
  } else {
    // A slave may take address 0 only with the general call option.
    if (!((addr >= 8 && addr <= 119) || (addr == 0 && (opt & 1)))) error("Invalid 7 bit device address");
    if (mask < 0 || mask > 119) error("Invalid 7 bit address mask");
  }
  if (I2C_Status & I2C_ST_SLAVE_EN) error("Must disable slave mode first");
  I2C_Slave_Addr = (unsigned int)addr;
  I2C_Slave_Mask = (unsigned int)mask;
  I2C_Slave_Send_IntLine = findline(getinteger(argv[6]), 1);
  I2C_Slave_Receive_IntLine = findline(getinteger(argv[8]), 1);
  i2c_slave_enable(opt);
}

void cmd_i2cSlaveDisable(void) {
  checkend(cmdline);
  i2c_slave_disable();
}

void cmd_i2cSlaveSend(void) {
  getargs(&cmdline, 255, ",");
  if ((argc & 1) == 0 || argc < 3) error("Invalid syntax");
  if (!(I2C_Status & I2C_ST_SLAVE_EN)) error("Slave mode has not been enabled");
  // Set by SlaveEvent when a remote master asks to read; without it no one is waiting for these
  // bytes.
  if (!(I2C_Status & I2C_ST_SLAVE_SEND)) error("Not in slave send state");
  int len = Length(argv[0], "Invalid send length");
  SendData(argv, argc, 2, len, "Variable not found");
  i2c_slave_send(len);
}

void cmd_i2cSlaveReceive(void) {
  getargs(&cmdline, 5, ",");
  if (argc != 5) error("Invalid syntax");
  if (!(I2C_Status & I2C_ST_SLAVE_EN)) error("Slave mode has not been enabled");
  if (!(I2C_Status & I2C_ST_SLAVE_READ)) error("Not in slave read state");
  int len = Length(argv[0], "Invalid receive length");
  float *buf = ReceiveVariable(argv[2], len);
  float *count = (float *)findvar(argv[4], V_FIND);
  if (!count) error("Received length variable not found");
  // VarIndex now belongs to the count variable; the receiving one was checked before this lookup.
  if (vartbl[VarIndex].type != T_NBR) error("Receive variable not numeric");
  i2c_slave_receive(len, buf, count);
}

// ---- NUM2BYTE and BYTE2NUM --------------------------------------------------------------

// The element of a one-dimensional numeric array that begins four values.
static float *FourInArray(char *item, const char *notFound, const char *notOneDimension) {
  float *p = (float *)findvar(item, V_NOFIND_NULL);
  if (!p) error(notFound);
  const s_vartbl &v = vartbl[VarIndex];
  if (v.type != T_NBR) error("Argument not numeric");
  if (v.dims[1] != 0) error(notOneDimension);
  if (v.dims[0] == 0) error("Argument not an array");
  // With base 0 and an upper bound of 9, element 6 is the last that still has four values from it
  // on.
  if (v.dims[0] - OptionBase + 1 - (p - v.val.fa) < 4) error("Insufficient arguments in array");
  return p;
}

// Splits a number into the four bytes of its float, into an array (argc 3) or four separate
// variables (argc 9). The number 1 is 0x3F800000 and gives 0, 0, 128, 63.
void cmd_num2byte(void) {
  getargs(&cmdline, 9, ",");
  if (argc != 3 && argc != 9) error("Invalid syntax");
  float f = getnumber(argv[0]);
  unsigned char b[4];
  memcpy(b, &f, 4);   // the board is little-endian: least significant byte first
  if (argc == 3) {
    float *p = FourInArray(argv[2], "Array argument not found", "Array argument must be one dimensional");
    for (int i = 0; i < 4; i++) p[i] = b[i];
    return;
  }
  for (int i = 0; i < 4; i++) {
    float *p = (float *)findvar(argv[2 + 2 * i], V_NOFIND_NULL);
    if (!p) error("Argument not found");
    if (vartbl[VarIndex].type != T_NBR) error("Argument not numeric");
    *p = b[i];
  }
}

// The reverse of NUM2BYTE, with the bytes in the same order: 0, 0, 128, 63 gives 1.
void fun_byte2num(void) {
  getfunargs(7, ",");
  if (argc != 1 && argc != 7) error("Invalid Syntax");
  int v[4];
  if (argc == 1) {
    float *p = FourInArray(argv[0], "Argument not found", "Array must be one dimensional");
    for (int i = 0; i < 4; i++) v[i] = OVround(p[i]);
  } else {
    for (int i = 0; i < 4; i++) v[i] = getinteger(argv[2 * i]);
  }
  unsigned char b[4];
  for (int i = 0; i < 4; i++) {
    // Values out of range are refused rather than cut to eight bits, which would silently give
    // another number.
    if (v[i] < 0 || v[i] > 255) error("Argument values must be between 0 and 255");
    b[i] = (unsigned char)v[i];
  }
  memcpy(&fret, b, 4);
}

void fun_ovi2c(void) { fret = (float)ovI2Cvalue; }
