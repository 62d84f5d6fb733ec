// The interrupt controller in multi-vector mode: request flags (IFSx),
// enables (IECx), priorities (IPCx), and one firmware handler per vector.
// Handlers run only when the board gets its turn, one at a time, highest
// priority first; so they never preempt each other or the foreground.
// (The processor's side, Status.IE and the CP0 registers, is in Hal.h.)
#pragma once

void IrqRaise(int irq);             // a peripheral sets its request flag
bool IrqFlag(int irq);
bool IrqEnabled(int irq);
// Run the handler of every pending vector (flag and enable set, priority
// above 0, the processor's interrupts on), highest priority first. A handler
// that leaves its flag set runs again only at the next dispatch.
void InterruptDispatch(void);
bool InterruptPending(void);
