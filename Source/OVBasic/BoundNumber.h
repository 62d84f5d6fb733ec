// A numeric expression of the program text bound once: what the statement
// loop's bound statements (a condition, a loop's limits, a selector) run
// instead of reading the text again. A bound number rests on the text and
// on the entries its names found (ON_BOTH): its holder keeps the Stamp of
// the moment it was bound and runs it only while that stamp is fresh.
// Module: OVBasic.
#pragma once
#include "Memo.h"

struct BoundNumber {
  char *text;   // where the expression starts
};

// Binds the numeric expression the evaluator has just read from p (program
// text) up to end; null when it cannot be bound: evaluate the text instead.
// Call it with a stamp taken before that reading: what it gives is valid
// while that stamp stays fresh for ON_BOTH (running out of room forgets
// every bound number by making the variables' generation move on).
const BoundNumber *BindNumber(char *p, char *end);

// Its value, with every error the evaluator would raise reading the text.
inline float RunNumber(const BoundNumber *b) { return getnumber(b->text); }
