// The functions of one number (ABS, SIN, INT, SQR and the rest) as plain
// float functions: their handlers apply them to the argument they read, and
// a bound number applies them to its bound argument, so both give the same
// result and the same errors.
// Module: OVBasic.
#pragma once

using MathFunction = float (*)(float);

// The one-number function whose handler is the tokentbl row's, or null.
MathFunction MathFunctionOf(int row);
