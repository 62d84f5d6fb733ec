// What the machine sends, on its way to standard output. A thread of its
// own writes it out, so the machine never blocks on a reader that stops
// reading (a pager, a stalled terminal): it only waits, at its own wait
// points, while a reader that has fallen far behind catches up, and never
// once it is switching off. Nothing is dropped while the machine runs.
#pragma once
#include <cstddef>
#include <cstdint>

void StdoutWrite(const uint8_t *data, size_t n);   // the firmware thread
// Any thread, at a switch-off asked for by hand or by a signal: the rest
// is not worth waiting for a reader that has stopped.
void StdoutHurry(void);
// After switch-off: the rest goes out, all of it, however slowly it is
// read, unless hurried; then only what the reader takes at once. On a
// terminal it ends with a line end, so the shell's prompt starts afresh.
void StdoutFinish(void);
