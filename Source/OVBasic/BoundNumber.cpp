// Numeric expressions bound once (BoundNumber.h): the remembered steps of an
// expression turned into a tree whose nodes each run one specialised piece
// (an operator on two scalars, on a node and a constant, an element of an
// array, a function of a node, ...), left operand before right, as the
// evaluator reads them.
// Module: OVBasic.
#include <cstring>
#include "BoundNumber.h"
#include "Expression.h"
#include "MemoExpr.h"
#include "MemoOperand.h"
#include "Operators.h"

namespace {
using Run = float (*)(const BoundNumber *);

// Where an operand of a node is: a scalar, a constant, a node; on the left
// also an element whose subscript is a scalar, read through its node's
// fields without calling it.
enum Where { AT_VAR, AT_CONST, AT_NODE, AT_ELEM };
// An operand on the binder's stack: where it is and what it holds.
struct Item {
  Where where;
  union {
    const float *v;
    float k;
    const BoundNumber *node;
  };
};

struct LV { static float Get(const BoundNumber *n) { return *n->v; } };
struct LK { static float Get(const BoundNumber *n) { return n->k; } };
struct LN { static float Get(const BoundNumber *n) { return n->a->run(n->a); } };
// An element as findvar reaches it: the subscript rounded, then checked.
inline float ElementAtScalar(const BoundNumber *e) { return *(float *)ArrayElement(e->idx, 1, RoundedInt(LV::Get(e))); }
float ElementOfScalar(const BoundNumber *n) { return ElementAtScalar(n); }
struct LE { static float Get(const BoundNumber *n) { return ElementAtScalar(n->a); } };
struct RV { static float Get(const BoundNumber *n) { return *n->w; } };
struct RK { static float Get(const BoundNumber *n) { return n->j; } };
struct RN { static float Get(const BoundNumber *n) { return n->b->run(n->b); } };

// Operators known when bound to need less than NumberOp: a division by a
// constant that is not zero cannot fail, and a square is the product pow
// gives exactly.
enum { OP_QUOTIENT = -1, OP_SQUARE = -2 };
template <int OP> inline float BoundOp(float a, float b) {
  if constexpr (OP == OP_QUOTIENT) return a / b;
  else if constexpr (OP == OP_SQUARE) return PowerOf(a, 2);
  else return NumberOp(OP, a, b);
}

template <int OP, class L, class R> float Infix(const BoundNumber *n) {
  float a = L::Get(n);
  float b = R::Get(n);
  return BoundOp<OP>(a, b);
}
template <int OP> Run InfixFor(Where l, Where r) {
  static const Run table[4][3] = {{Infix<OP, LV, RV>, Infix<OP, LV, RK>, Infix<OP, LV, RN>},
                                  {Infix<OP, LK, RV>, Infix<OP, LK, RK>, Infix<OP, LK, RN>},
                                  {Infix<OP, LN, RV>, Infix<OP, LN, RK>, Infix<OP, LN, RN>},
                                  {Infix<OP, LE, RV>, Infix<OP, LE, RK>, Infix<OP, LE, RN>}};
  return table[l][r];
}
Run InfixRun(int op, Where l, Where r) {
  switch (op) {
#define OV_INFIX(T) case T: return InfixFor<T>(l, r);
    OV_INFIX(T_ADD) OV_INFIX(T_SUB) OV_INFIX(T_MUL) OV_INFIX(T_DIV) OV_INFIX(T_POW)
    OV_INFIX(T_DIVINT) OV_INFIX(T_MOD) OV_INFIX(T_LT) OV_INFIX(T_GT) OV_INFIX(T_EQUAL)
    OV_INFIX(T_NE) OV_INFIX(T_LTE) OV_INFIX(T_LTE2) OV_INFIX(T_GTE) OV_INFIX(T_GTE2)
    OV_INFIX(T_AND) OV_INFIX(T_OR) OV_INFIX(T_XOR) OV_INFIX(OP_QUOTIENT) OV_INFIX(OP_SQUARE)
#undef OV_INFIX
    default: return nullptr;
  }
}

// Two operators in a row, ((x op1 y) op2 z) with y and z scalars or
// constants, as one node: the operands read in the same order and each
// result rounded to float as the two nodes would. Only operators that
// cannot fail are joined.
struct SV { static float Get(const BoundNumber *n) { return *n->u; } };
struct SK { static float Get(const BoundNumber *n) { return n->i; } };
template <int OP1, int OP2, class L, class R1, class R2> float Pair(const BoundNumber *n) {
  float x = BoundOp<OP1>(L::Get(n), R1::Get(n));
  return BoundOp<OP2>(x, R2::Get(n));
}
#define OV_FIRST(X) X(T_ADD) X(T_SUB) X(T_MUL) X(OP_QUOTIENT)
#define OV_SECOND(X) OV_FIRST(X) X(T_LT) X(T_GT) X(T_EQUAL) X(T_NE) X(T_LTE) X(T_LTE2) X(T_GTE) X(T_GTE2)
template <int OP1, class L, class R1> Run PairRun(int op2, bool scalar) {
  switch (op2) {
#define OV_PAIR(T) case T: return scalar ? Pair<OP1, T, L, R1, SV> : Pair<OP1, T, L, R1, SK>;
    OV_SECOND(OV_PAIR)
#undef OV_PAIR
    default: return nullptr;
  }
}
// The node n rewritten to apply `op` with the scalar or constant r after
// its own operator, when it is one that can be joined with scalars or
// constants on its right.
bool Joined(BoundNumber *n, int op, const Item &r) {
  if (r.where != AT_VAR && r.where != AT_CONST) return false;
  bool scalar = r.where == AT_VAR;
  Run run = nullptr;
#define OV_JOIN(T)                                                                              \
  if (n->run == Infix<T, LV, RK>) run = PairRun<T, LV, RK>(op, scalar);                         \
  else if (n->run == Infix<T, LV, RV>) run = PairRun<T, LV, RV>(op, scalar);                    \
  else if (n->run == Infix<T, LN, RK>) run = PairRun<T, LN, RK>(op, scalar);                    \
  else if (n->run == Infix<T, LN, RV>) run = PairRun<T, LN, RV>(op, scalar);
  OV_FIRST(OV_JOIN)
#undef OV_JOIN
  if (!run) return false;
  n->run = run;
  if (scalar) n->u = r.v;
  else n->i = r.k;
  return true;
}

float Scalar(const BoundNumber *n) { return LV::Get(n); }
float Constant(const BoundNumber *n) { return LK::Get(n); }
float NegScalar(const BoundNumber *n) { return -LV::Get(n); }
float NegNode(const BoundNumber *n) { return -LN::Get(n); }
float NotScalar(const BoundNumber *n) { return NotOf(LV::Get(n)); }
float NotNode(const BoundNumber *n) { return NotOf(LN::Get(n)); }

float ElementOfNode(const BoundNumber *n) { return *(float *)ArrayElement(n->idx, 1, RoundedInt(LN::Get(n))); }

// A one-number function: its argument text is copied into a temporary
// string all the same (the same limits and messages, and the same bytes in
// the heap for PEEK to find), then the bound argument is evaluated and the
// function applied.
inline void CopyArgs(const BoundNumber *n) {
  char *tmp = GetTempStringSpace();
  memcpy(tmp, n->args, n->len);
  tmp[n->len] = 0;
  ep = tmp;
}
float FunctionOfScalar(const BoundNumber *n) {
  CopyArgs(n);
  return n->fn(LV::Get(n));
}
float FunctionOfNode(const BoundNumber *n) {
  CopyArgs(n);
  float x = LN::Get(n);
  return n->fn(x);
}

// Bound numbers calling a function out just now: their nodes must stay put.
int CallsOut;

// Any other numeric function, called as the evaluator calls it.
float CalledFunction(const BoundNumber *n) {
  struct Out {
    Out() { CallsOut++; }
    ~Out() { CallsOut--; }
  } out;
  int depth = StackDepth;
  StackDepth = depth + n->idx;
  CallFunction(n->arg, n->len, n->inplace);
  StackDepth = depth;
  return fret;
}

#define BOUND_NODES 16384
#define NODES_A_BINDING 128
BoundNumber Nodes[BOUND_NODES];
unsigned NodesUsed;

struct Binder {
  char *text;
  unsigned first;   // of the nodes this binding took
  int depth = 0;
  bool ok = true;

  BoundNumber *Node(Run run) {
    if (NodesUsed - first >= NODES_A_BINDING) {
      ok = false;
      return &Nodes[first];   // overwritten in vain: the binding fails
    }
    BoundNumber *n = &Nodes[NodesUsed++];
    *n = BoundNumber{};
    n->run = run;
    n->text = text;
    return n;
  }
  // A node reading it, for an operand that must be a node.
  const BoundNumber *AsNode(const Item &i) {
    if (i.where == AT_NODE) return i.node;
    BoundNumber *n = Node(i.where == AT_VAR ? Scalar : Constant);
    if (i.where == AT_VAR) n->v = i.v;
    else n->k = i.k;
    return n;
  }
  static Item Of(const BoundNumber *n) {
    Item i{AT_NODE, {}};
    i.node = n;
    return i;
  }
  // A node of one operand: a scalar read in place, or a node.
  Item Unary(const Item &x, Run onScalar, Run onNode) {
    BoundNumber *n;
    if (x.where == AT_VAR) {
      n = Node(onScalar);
      n->v = x.v;
    } else {
      n = Node(onNode);
      n->a = AsNode(x);
    }
    return Of(n);
  }

  // The expression from p to end, its operands at evaluator level `level`.
  bool Expression(char *p, char *end, int level, Item *out) {
    Step code[MAX_STEPS];
    int d;
    int n = ReadSteps(p, end, 1, level, code, &d);
    if (n <= 0) return false;
    if (d > depth) depth = d;
    Item stack[MAX_STEPS];
    int sp = 0;
    for (int i = 0; i < n && ok; i++) {
      const Step &s = code[i];
      switch (s.kind) {
        case K_CONST:
          stack[sp] = {AT_CONST, {}};
          stack[sp++].k = s.k;
          break;
        case K_VAR:
          stack[sp] = {AT_VAR, {}};
          stack[sp++].v = s.v;
          break;
        case K_NEG:
          if (stack[sp - 1].where == AT_CONST) stack[sp - 1].k = -stack[sp - 1].k;   // exact
          else stack[sp - 1] = Unary(stack[sp - 1], NegScalar, NegNode);
          break;
        case K_NOT: stack[sp - 1] = Unary(stack[sp - 1], NotScalar, NotNode); break;
        case K_ELEM: {
          Item e = Unary(stack[sp - 1], ElementOfScalar, ElementOfNode);
          const_cast<BoundNumber *>(e.node)->idx = s.idx;
          stack[sp - 1] = e;
          break;
        }
        case K_OP: {
          const Item l = stack[sp - 2], r = stack[sp - 1];
          int op = s.op;
          if (op == T_DIV && r.where == AT_CONST && r.k != 0) op = OP_QUOTIENT;
          if (op == T_POW && r.where == AT_CONST && r.k == 2) op = OP_SQUARE;
          if (l.where == AT_NODE && Joined(const_cast<BoundNumber *>(l.node), op, r)) {
            sp--;
            break;
          }
          Where left = l.where == AT_NODE && l.node->run == ElementOfScalar ? AT_ELEM : l.where;
          Run run = InfixRun(op, left, r.where);
          if (!run) return false;
          sp--;
          BoundNumber *node = Node(run);
          if (l.where == AT_VAR) node->v = l.v;
          else if (l.where == AT_CONST) node->k = l.k;
          else node->a = l.node;
          if (r.where == AT_VAR) node->w = r.v;
          else if (r.where == AT_CONST) node->j = r.k;
          else node->b = r.node;
          stack[sp - 1] = Of(node);
          break;
        }
        case K_CALL: {
          const s_tokentbl &row = tokentbl[s.op];
          if (!(row.type & KW_NUMBER)) return false;
          MathFunction fn = row.type & KW_FUNCTION && s.inplace ? MathFunctionOf(s.op) : nullptr;
          Item arg;
          if (fn && Expression(s.arg + 1, s.arg + 1 + s.len, s.idx + 1, &arg)) {
            Item f = Unary(arg, FunctionOfScalar, FunctionOfNode);
            BoundNumber *call = const_cast<BoundNumber *>(f.node);
            call->fn = fn;
            call->args = s.arg + 1;
            call->len = s.len;
            stack[sp++] = f;
          } else {
            if (!ok) return false;
            BoundNumber *node = Node(CalledFunction);
            node->arg = s.arg;
            node->idx = s.idx;
            node->len = s.len;
            node->inplace = s.inplace;
            stack[sp++] = Of(node);
          }
          break;
        }
        default: return false;   // strings
      }
    }
    if (!ok || sp != 1) return false;
    *out = stack[0];
    return true;
  }
};
}  // namespace

const BoundNumber *BindNumber(char *p, char *end, int level) {
  if (!InProgramText(p) || Forgetful) return nullptr;
  if (NodesUsed + NODES_A_BINDING > BOUND_NODES) {
    if (CallsOut) return nullptr;
    VariablesChanged();
    NodesUsed = 0;
  }
  Binder b{p, NodesUsed};
  Item root;
  if (!b.Expression(p, end, level, &root) || b.depth > BOUND_DEPTH) {
    NodesUsed = b.first;
    return nullptr;
  }
  BoundNumber *n = const_cast<BoundNumber *>(b.AsNode(root));
  if (!b.ok) {
    NodesUsed = b.first;
    return nullptr;
  }
  n->depth = (unsigned char)b.depth;
  return n;
}

const float *LoneOperand(const BoundNumber *b) {
  if (b->run == Scalar) return b->v;
  if (b->run == Constant) return &b->k;
  return nullptr;
}
