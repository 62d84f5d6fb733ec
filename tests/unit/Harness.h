// Drives the interpreter from a unit test without the board: lines run as if
// typed at the prompt, and an error comes back as the error line the
// machine printed (without its CR LF).
#pragma once
#include <string>
#include "Ondravel.h"

// A freshly started interpreter on a VGA screen: empty program, no variables.
void HarnessReset(void);
// Stores a numbered line or executes a direct one; "" or the error line.
std::string RunLine(const std::string &text);
// Runs the stored program from its first line, the variables as they are;
// "" or the error text as printed, CR LF included.
std::string RunStored(void);
// Evaluates one expression as a statement would.
float Num(const std::string &expr);
std::string Str(const std::string &expr);
// The error line an expression raises, "" when it evaluates.
std::string ExprError(const std::string &expr);
// Tokenises a line and returns tknbuf up to and including its end mark.
std::string Tokens(const std::string &text);
