// The sound output in the trace (--trace): the wire oc2, OC2's level, z
// while OC2 is off and the port has its pin. OC2 publishes the law of its
// output rather than its edges, so while a trace is written this plays the
// edges out on the board's clock, one event each, for the trace to stamp;
// without a trace none of it runs.
#pragma once

void SoundTraceAttach(void);   // after VcdOpen, before power-up; until switch-off
