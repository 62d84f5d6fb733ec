// A small VCD reader for the tests: the header's declarations and every
// value change in order, so a test checks the file itself rather than what
// a tolerant viewer makes of it.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Changes carry the signal's name, not its identifier code, so a test need not know which codes
// the writer chose.
struct VcdFile {
  struct Var {
    std::string type;
    int width;
    std::string name;
  };
  struct Change {
    // The plain number after #, in units of the timescale.
    unsigned long long at;
    std::string name, value;
    bool operator==(const Change &) const = default;
  };
  std::string timescale;
  std::map<std::string, Var> vars;   // by identifier code
  // Values inside $dumpvars go to initial, the others to changes, both in file order.
  std::vector<Change> initial, changes;
  std::string error;                 // what is malformed, "" when nothing

  bool Has(const std::string &name) const {
    for (auto &[code, v] : vars)
      if (v.name == name) return true;
    return false;
  }
  // Leaves out the values from $dumpvars.
  std::vector<Change> Of(const std::string &name) const {
    std::vector<Change> r;
    for (const Change &c : changes)
      if (c.name == name) r.push_back(c);
    return r;
  }
};

// Reads word by word, first the header, then the changes. A fault found does not stop the reading,
// and a later one replaces its message.
inline VcdFile ReadVcd(const std::string &path) {
  VcdFile f;
  std::ifstream in(path);
  std::string word;
  bool defs = true, dump = false;
  unsigned long long now = 0;
  bool timed = false;
  // A change with an unknown code is dropped; one before the first # is reported but still kept,
  // at time 0.
  auto value = [&](const std::string &v, const std::string &code) {
    auto it = f.vars.find(code);
    if (it == f.vars.end()) {
      f.error = "a change of an undeclared signal " + code;
      return;
    }
    if (!timed) f.error = "a change before the first time";
    (dump ? f.initial : f.changes).push_back({now, it->second.name, v});
  };
  while (in >> word) {
    if (defs) {
      if (word == "$timescale") {
        std::string a, b;
        in >> a;
        // Takes both spellings: "1ns $end" gives "1ns", and "1 ns $end" gives "1 ns" and has its
        // $end read below.
        if (a != "$end") in >> b;
        f.timescale = a + (b.empty() || b == "$end" ? "" : " " + b);
        if (b != "$end") in >> word;
      } else if (word == "$var") {
        VcdFile::Var v;
        std::string code, end;
        in >> v.type >> v.width >> code >> v.name >> end;
        // The name must be one word: a bit range set apart by a space lands in end and is
        // reported.
        if (end != "$end") f.error = "a $var without its $end";
        f.vars[code] = v;
      } else if (word == "$enddefinitions") {
        in >> word;
        defs = false;
      }
      continue;
    }
    if (word[0] == '#') {
      unsigned long long t = std::stoull(word.substr(1));
      if (timed && t < now) f.error = "time goes backwards at " + word;
      now = t;
      timed = true;
    } else if (word == "$dumpvars") {
      dump = true;
    } else if (word == "$end") {
      dump = false;
    } else if (word[0] == 'r' || word[0] == 'b') {
      // Reals and vectors have the code as a separate word: "r1.65 !" is 1.65 for "!".
      std::string code;
      in >> code;
      value(word.substr(1), code);
    } else {
      // A single bit has its code attached: "1!" is 1 for "!".
      value(word.substr(0, 1), word.substr(1));
    }
  }
  // Also the result for a file that cannot be opened, since the loop then reads no word.
  if (defs) f.error = "no $enddefinitions";
  return f;
}
