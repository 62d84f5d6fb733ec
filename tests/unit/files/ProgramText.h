// What the program- and file-storage tests read back: a command's error line
// and the stored program as LIST shows it.
#pragma once
#include <string>
#include <vector>
#include "Harness.h"

// Runs a line; "" unless it ended with an error line. (Commands such as
// DELETE and RENUMBER always end through the recovery point.)
inline std::string Cmd(const std::string &text) {
  std::string r = RunLine(text);
  return r.rfind("Error", 0) == 0 ? r : "";
}

inline std::vector<std::string> Listing() {
  std::vector<std::string> v;
  char b[STRINGSIZE];
  for (char *p = pmemory + 1; *p == 1;) {
    p = llist(b, p);
    v.push_back(b);
  }
  return v;
}
