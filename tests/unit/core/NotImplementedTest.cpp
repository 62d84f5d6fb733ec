// The keywords whose handlers are still the table's stand-ins. Every row of
// both keyword tables is run as a line typed at the prompt; the ones that
// answer "Not implemented yet" must be exactly those listed here, so the
// list only shrinks: a device that arrives takes its keywords off it.
#include <gtest/gtest.h>
#include <cstdlib>
#include <set>
#include <string>
#include "Card.h"
#include "Harness.h"

namespace {

const std::set<std::string> kCommandsToCome = {};
const std::set<std::string> kFunctionsToCome = {};

// A line that reaches the keyword's handler. Whatever a built handler makes
// of it, it cannot wait for a key: the bare statements that would (EDIT)
// are given a line that does not exist.
std::string Probe(const s_tokentbl &row, bool command) {
  std::string name = row.name;
  if (command) return name == "EDIT" ? "EDIT 1" : name;
  if (row.type & KW_OPERATOR) return name == "NOT" ? "PRINT NOT 1" : "PRINT 1 " + name + " 1";
  if (row.type & KW_FUNCTION) return "PRINT " + name + ")";
  return "PRINT " + name;
}

std::set<std::string> StandIns(const s_tokentbl *table, int size, bool command) {
  std::set<std::string> found;
  for (int i = 0; i + 1 < size; i++) {
    if (!command && !(table[i].type & (KW_FUNCTION | KW_BAREFUNC | KW_OPERATOR))) continue;   // THEN, TO, AS ...
    std::string probe = Probe(table[i], command);
    HarnessReset();
    // the probe names this very row: a command first, a function after PRINT
    std::string tokens = Tokens(probe);
    if (command)
      EXPECT_EQ(tokens[0], TKN(i)) << probe;
    else
      EXPECT_NE(tokens.find(TKN(i), 1), std::string::npos) << probe;
    if (RunLine(probe) == "Error: Not implemented yet") found.insert(table[i].name);
  }
  return found;
}

TEST(NotImplemented, OnlyTheListedKeywordsAreStillStandIns) {
  char dir[] = "/tmp/ovni-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  FSAttachCard(dir, true, false);   // an empty card: the file statements find nothing to touch
  HarnessReset();                   // the table sizes are known from here
  EXPECT_EQ(StandIns(commandtbl, CommandTableSize, true), kCommandsToCome);
  EXPECT_EQ(StandIns(tokentbl, TokenTableSize, false), kFunctionsToCome);
  TraceOn = 0;
  FSShutdown();
  std::string rm = std::string("rm -rf '") + dir + "'";
  (void)system(rm.c_str());
  HarnessReset();
}

}  // namespace
