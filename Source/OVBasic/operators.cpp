// The infix operators. Each reads farg1/farg2 or sarg1/sarg2 (targ says
// which) and leaves its result in fret or sret.
#include <cstring>
#include "Operators.h"

void op_exp(void) { fret = PowerOf(farg1, farg2); }
void op_mul(void) { fret = PlainNumberOp(T_MUL, farg1, farg2); }

void op_div(void) { fret = DivideOf(farg1, farg2); }
void op_divint(void) { fret = IntDivideOf(farg1, farg2); }
void op_mod(void) { fret = ModOf(farg1, farg2); }

void op_add(void) {
  if (targ == 1) {
    fret = PlainNumberOp(T_ADD, farg1, farg2);
    return;
  }
  size_t n1 = (unsigned char)*sarg1, n2 = (unsigned char)*sarg2;
  if (n1 + n2 > 255) error("Concatenated string is too long");
  sret = GetTempStringSpace();   // a new block: neither operand overlaps it
  memcpy(sret + 1, sarg1 + 1, n1);
  memcpy(sret + 1 + n1, sarg2 + 1, n2);
  sret[0] = (char)(n1 + n2);
}

void op_subtract(void) { fret = PlainNumberOp(T_SUB, farg1, farg2); }

// Strings compare by length first, then bytewise: one block comparison over
// the length byte and the text of the left operand.
static bool StringsHold(int op) {
  int cmp = memcmp(sarg1, sarg2, (size_t)(unsigned char)*sarg1 + 1);
  switch (op) {
    case T_LT: return cmp < 0;
    case T_GT: return cmp > 0;
    case T_EQUAL: return cmp == 0;
    case T_NE: return cmp != 0;
    case T_LTE: return cmp <= 0;
    default: return cmp >= 0;
  }
}

static void Comparison(int op) {
  fret = Truth(targ == 1 ? NumbersHold(op, farg1, farg2) : StringsHold(op));
  targ = 1;
}

void op_ne(void) { Comparison(T_NE); }
void op_gte(void) { Comparison(T_GTE); }
void op_lte(void) { Comparison(T_LTE); }
void op_lt(void) { Comparison(T_LT); }
void op_gt(void) { Comparison(T_GT); }
void op_equal(void) { Comparison(T_EQUAL); }

void op_and(void) { fret = NumberOp(T_AND, farg1, farg2); }
void op_or(void) { fret = NumberOp(T_OR, farg1, farg2); }
void op_xor(void) { fret = NumberOp(T_XOR, farg1, farg2); }

void op_not(void) { error("Syntax error"); }
void op_invalid(void) { error("Syntax error"); }
