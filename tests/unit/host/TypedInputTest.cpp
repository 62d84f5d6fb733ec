// Piped input cut into the pieces that are typed into the machine.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "TypedInput.h"

namespace {

// Every piece the input gives, in order, after its end.
std::vector<std::string> Pieces(const std::string &in) {
  // End must come before the pieces are taken: it releases a last line that has no line end and
  // gives it a \r.
  TypedInput t;
  t.Add((const uint8_t *)in.data(), in.size());
  t.End();
  std::vector<std::string> v;
  while (t.Ready()) v.push_back(t.TakePiece());
  return v;
}

TEST(TypedInput, PiecesNeverOverfillTheQueue) {
  // A piece holds at most 255 characters, its \r included. So 254 characters and their \r fit in
  // one piece, 255 push the \r into a piece of its own, and 600 split as 255 + 255 + 90.
  std::string a254(254, 'a'), a255(255, 'a'), a256(256, 'a'), a600(600, 'a');
  struct {
    std::string in;
    std::vector<std::string> pieces;
  } cases[] = {
      {"PRINT 1\nPRINT 2\n", {"PRINT 1\r", "PRINT 2\r"}},
      {"PRINT 1\r\n\nlast", {"PRINT 1\r", "\r", "last\r"}},
      {"A\rB\r\nC\nD\r\r", {"A\r", "B\r", "C\r", "D\r", "\r"}},   // any line end, each once
      {"\xEF\xBB\xBFPRINT 1\n", {"PRINT 1\r"}},
      {"\xEF\xBBx\n\xEF\xBB\xBF\n", {"\xEF\xBBx\r", "\xEF\xBB\xBF\r"}},   // only a whole mark, only at the start
      {"\xEF\xBB", {"\xEF\xBB\r"}},
      {a254 + "\n", {a254 + "\r"}},
      {a255 + "\nNEXT\n", {a255, "\r", "NEXT\r"}},
      {a256 + "\nNEXT\n", {a255, "a\r", "NEXT\r"}},
      {a600 + "\n", {a255, a255, std::string(90, 'a') + "\r"}},
      {a255, {a255, "\r"}},
      {"", {}},
  };
  for (auto &c : cases) EXPECT_EQ(Pieces(c.in), c.pieces) << c.in.substr(0, 20) << " (" << c.in.size() << ")";
}

TEST(TypedInput, ALineEndOrAMarkSplitBetweenReads) {
  TypedInput t;
  // The \n that opens the fourth part belongs to the \r that closed the third, so it must not make
  // an empty line. The literal is split after \xBF because the A would otherwise be read as
  // another hex digit.
  for (const char *part : {"\xEF", "\xBB", "\xBF" "A\r", "\nB\r", "\n"}) t.Add((const uint8_t *)part, strlen(part));
  t.End();
  std::vector<std::string> v;
  while (t.Ready()) v.push_back(t.TakePiece());
  EXPECT_EQ(v, (std::vector<std::string>{"A\r", "B\r"}));
}

TEST(TypedInput, KeysFromATerminalGoAsTheyCame) {
  // In terminal mode the leading mark stays, \n is passed on as its own piece, and the unfinished
  // PRI is ready without End.
  TypedInput t(true);
  std::string paste = "\xEF\xBB\xBFPRINT 1\r\nPRI";
  t.Add((const uint8_t *)paste.data(), paste.size());
  std::vector<std::string> v;
  while (t.Ready()) v.push_back(t.TakePiece());
  EXPECT_EQ(v, (std::vector<std::string>{"\xEF\xBB\xBFPRINT 1\r", "\n", "PRI"}));
  std::string line(300, 'x');
  t.Add((const uint8_t *)line.data(), line.size());
  t.Clear();
  EXPECT_FALSE(t.Ready());
}

TEST(TypedInput, CtrlCFromATerminalTakesWhatIsHeldAndAPasteIsCut) {
  TypedInput t(true);
  for (char c : std::string("10 PRINT\r20")) EXPECT_FALSE(t.Key((uint8_t)c));
  EXPECT_TRUE(t.Key(3));
  EXPECT_FALSE(t.Ready());
  // Sends one key more than 1 MiB; the extra one is discarded.
  for (size_t i = 0; i <= 1024 * 1024; i++) t.Key('x');
  EXPECT_EQ(t.Held(), 1024u * 1024);
}

TEST(TypedInput, AnUnfinishedLineWaitsForItsEnd) {
  TypedInput t;
  t.Add((const uint8_t *)"PRI", 3);
  EXPECT_FALSE(t.Ready());
  t.Add((const uint8_t *)"NT\nX", 4);
  ASSERT_TRUE(t.Ready());
  EXPECT_EQ(t.TakePiece(), "PRINT\r");
  EXPECT_FALSE(t.Ready());
  std::string more(300, 'y');
  t.Add((const uint8_t *)more.data(), more.size());
  ASSERT_TRUE(t.Ready());   // a queue's worth need not wait for the end
  // X and 300 y make 301 characters; 255 go now and the other 46 wait for a line end.
  EXPECT_EQ(t.TakePiece(), "X" + std::string(254, 'y'));
  EXPECT_FALSE(t.Ready());
}

}  // namespace
