// The file layer and program storage on a real temporary card folder.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>
#include "ProgramText.h"
#include "Card.h"
#include "SDCard/SDCard.h"

namespace {

// Each test gets its own temporary folder attached as the card, so a test can run BASIC commands
// through Cmd and then compare the bytes that reached the host with Host. The folder is gone after
// TearDown, and file number 1 must be free whenever Lines is called.
class FileLayer : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char t[] = "/tmp/ovfl-XXXXXX";
    dir = mkdtemp(t);
    FSAttachCard(dir.c_str(), true, false);
    // Marks the card as changed, so handles from an earlier mount no longer count and the next
    // file command mounts this folder.
    SDCardRemoved = 1;
    HarnessReset();
  }
  void TearDown() override {
    // Tests may leave errors in continue mode, which would carry over into the next one. Files are
    // closed before the card is shut down, and the folder goes last, while nothing uses it any
    // more.
    OptionErrorAbort = 1;
    CloseAllFiles();
    FSShutdown();
    std::string cmd = "rm -rf '" + dir + "'";
    (void)system(cmd.c_str());
  }
  void Host(const std::string &name, const std::string &data) {
    std::ofstream f(dir + "/" + name, std::ios::binary);
    f << data;
  }
  // A missing file reads as an empty string, so this overload cannot tell it from an empty one.
  std::string Host(const std::string &name) {
    std::ifstream f(dir + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Reads a file's lines through OVgetline as LINE INPUT # would.
  std::vector<std::string> Lines(const char *name) {
    // OVfopen takes a writable name, hence the copy. An 8.3 name needs at most 13 bytes with its
    // terminator; anything over 15 characters would be cut.
    char n[16];
    snprintf(n, sizeof n, "%s", name);
    OVfopen(n, "r", 1);
    std::vector<std::string> v;
    char b[STRINGSIZE];
    while (!OVfeof(1)) {
      OVgetline(1, b);
      v.push_back(b);
    }
    OVfclose(1);
    return v;
  }
};

// Saved text is the listing, not what was typed: LET is dropped but the spaces around it stay, so
// "257 LET  a = 1" becomes "257   a = 1", and an unclosed string gains its closing quote.
TEST_F(FileLayer, SaveThenLoadListsTheSame) {
  std::vector<std::string> prog = {"10 PRINT \"a:b\";x", "20 FOR i=1 TO 3:NEXT", "256 IF x THEN 10 ELSE 20",
                                   "257 LET  a = 1:  LET b=2", "258   ?\"unclosed", "65000 ' end"};
  for (const std::string &l : prog) ASSERT_EQ(RunLine(l), "");
  std::vector<std::string> before = Listing();
  EXPECT_EQ(Cmd("SAVE \"prog\""), "");
  const std::string file = "10 PRINT \"a:b\";x\r\n20 FOR i=1 TO 3:NEXT\r\n256 IF x THEN 10 ELSE 20\r\n"
                           "257   a = 1:   b=2\r\n258   ?\"unclosed\"\r\n65000 ' end\r\n";
  EXPECT_EQ(Host("PROG.BAS"), file);
  EXPECT_EQ(Cmd("NEW"), "");
  EXPECT_EQ(Cmd("LOAD \"PROG\""), "");
  EXPECT_EQ(Listing(), before);
  // Saving the loaded program must give the same bytes, which shows that the added quote and the
  // spacing do not grow with each round.
  EXPECT_EQ(Cmd("SAVE \"again\""), "");
  EXPECT_EQ(Host("AGAIN.BAS"), file);
}

// LF, CR and CRLF each end a line, and the last line needs no ending. Blank and unnumbered lines
// are skipped. The tab follows six characters, so it becomes two spaces to reach column 8.
TEST_F(FileLayer, LoadTakesEveryLineEnding) {
  Host("ENDS.BAS", "10 a=1\n20 b=2\r30 c=3\r\n\r\nnot numbered\n40 d=4\t:e=1\n50 e=5");
  EXPECT_EQ(Cmd("LOAD \"ENDS\""), "");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"10 a=1", "20 b=2", "30 c=3", "40 d=4  :e=1", "50 e=5"}));
}

TEST_F(FileLayer, LongLineInAProgramFile) {
  std::string ok = "10 REM " + std::string(248, 'x');   // 255 characters
  Host("LONG.BAS", ok + "\r\n20 REM " + std::string(249, 'y') + "\r\n30 REM\r\n");
  EXPECT_EQ(Cmd("LOAD \"LONG\""), "Error: Line is too long");
  ASSERT_EQ(Listing().size(), 1u);   // the lines read so far stay
  EXPECT_EQ(Listing()[0], ok);
}

TEST_F(FileLayer, DataLinesComeBackAsWritten) {
  // The temporary string lives until the end of this statement, so its pointer is good for the
  // call only.
  OVfopen((char *)std::string("data.txt").data(), "w", 3);
  const char *text = "one\r\n\tx\nabcdef\ty\r\nlast";
  for (const char *p = text; *p; p++) OVfputc(*p, 3);
  OVfclose(3);
  EXPECT_EQ(Host("DATA.TXT"), text);   // stored under its upper-case name
  // Tabs stay in the file and are expanded on reading, to stops of eight: a leading one gives
  // eight spaces, one after "abcdef" gives two.
  EXPECT_EQ(Lines("DATA.TXT"), (std::vector<std::string>{"one", "        x", "abcdef  y", "last"}));
  Host("MAX.TXT", std::string(255, 'm') + "\n" + std::string(256, 'n'));
  OVfopen((char *)std::string("MAX.TXT").data(), "r", 1);
  char b[STRINGSIZE];
  OVgetline(1, b);
  EXPECT_EQ(strlen(b), 255u);
  try {
    // An error leaves by throwing MarkJump, with its message in inpbuf, so falling through to the
    // next line means the long line was accepted.
    OVgetline(1, b);
    ADD_FAILURE() << "a 256-character line was accepted";
  } catch (MarkJump &) {
    EXPECT_STREQ(inpbuf, "Error: Line is too long\r\n");
  }
  // File number n lives in slot n - 1.
  EXPECT_EQ(OVFilePtr[0], nullptr);   // the error closed it
}

TEST_F(FileLayer, ErrorsAndOptionErrorContinue) {
  struct { const char *line, *err; } cases[] = {
      {"OPEN \"NONE.TXT\" FOR INPUT AS #1", "Error: Cannot find file"},
      {"OPEN \"X.TXT\" FOR READ AS #1", "Error: Invalid file access mode"},
      {"OPEN \"X.TXT\" FOR OUTPUT #1", "Error: Invalid Syntax"},
      {"OPEN \"X.TXT\" FOR OUTPUT AS #11", "Error: Invalid file number"},
      {"OPEN \"X.TXT\" FOR OUTPUT AS #0", "Error: Invalid file number"},
      {"OPEN \"../X.TXT\" FOR OUTPUT AS #1", "Error: Invalid file or directory name"},
      {"OPEN \"/etc/passwd\" FOR INPUT AS #1", "Error: Invalid file or directory name"},
      {"LOAD \"../card/X\"", "Error: Invalid file or directory name"},
      {"NAME \"..\\A\" AS \"B\"", "Error: Invalid file or directory name"},
      {"KILL \"/tmp/x\"", "Error: Invalid file or directory name"},
      {"OPEN \"COM1:110\" AS #1", "Error: Invalid baud rate"},
      {"CLOSE #1", "Error: File number is not open"},
      {"CLOSE", "Error: Invalid syntax"},
      {"PRINT EOF(#11)", "Error: Invalid file number"},
      {"PRINT LOC(#1)", "Error: Must be an open COM port"},
      {"PRINT INPUT$(0, #1)", "Error: Number out of bounds"},
      {"PRINT INPUT$(256, #1)", "Error: Number out of bounds"},
      {"KILL \"NONE.TXT\"", "Error: Cannot find file"},
      {"MKDIR \"..\"", "Error: Invalid file or directory name"},
      {"CHDIR \"..\"", "Error: Invalid file or directory name"},
      {"CHDIR \"NODIR\"", "Error: Cannot find or create directory"},
      {"RMDIR \"NODIR\"", "Error: Cannot find or create directory"},
      {"NAME \"A\" AS \"\"", "Error: Invalid file or directory name"},
      {"NAME \"NONE\" AS \"B\"", "Error: Cannot find file"},
      {"LOAD \"NONE\"", "Error: Cannot find file"},
  };
  // Every case fails before a file is left open, so file number 1 can be used again and again down
  // the table.
  for (auto &c : cases) EXPECT_EQ(Cmd(c.line), c.err) << c.line;
  // The refused "../X.TXT" must not have been created beside the card folder either.
  EXPECT_EQ(access((dir + "/../X.TXT").c_str(), F_OK), -1);

  // In continue mode a file error no longer stops the command: it returns quietly and leaves its
  // code in OV.ERRNO. The next successful open sets that back to 0.
  OptionErrorAbort = 0;
  EXPECT_EQ(Cmd("OPEN \"NONE.TXT\" FOR INPUT AS #1"), "");
  EXPECT_EQ(Num("OV.ERRNO"), 6);
  EXPECT_EQ(OVFilePtr[0], nullptr);
  EXPECT_EQ(Cmd("OPEN \"NEW.TXT\" FOR OUTPUT AS #1"), "");
  EXPECT_EQ(Num("OV.ERRNO"), 0);
  EXPECT_EQ(Cmd("OPEN \"X.TXT\" FOR OUTPUT AS #1"), "Error: File number is already open");   // always raised
}

TEST_F(FileLayer, NameKeepsBothFilesWhenTheNewOneExists) {
  Host("A.TXT", "a");
  Host("B.TXT", "b");
  EXPECT_EQ(Cmd("NAME \"A.TXT\" AS \"B.TXT\""), "Error: Cannot open file");
  EXPECT_EQ(Host("A.TXT"), "a");
  EXPECT_EQ(Host("B.TXT"), "b");
  EXPECT_EQ(Cmd("NAME \"a.txt\" AS \"c.txt\""), "");
  EXPECT_EQ(Host("C.TXT"), "a");
  EXPECT_EQ(Cmd("MKDIR \"sub\""), "");
  // Names are compared without regard to case, so this is the directory just made.
  EXPECT_EQ(Cmd("MKDIR \"SUB\""), "Error: Cannot find or create directory");
  EXPECT_EQ(Cmd("CHDIR \"SUB\""), "");
  EXPECT_EQ(Str("CWD$"), "\\SUB");
  EXPECT_EQ(Cmd("CHDIR \"..\""), "");
  EXPECT_EQ(Str("CWD$"), "\\");
}

TEST_F(FileLayer, ErrorsAndEndCloseFilesWithTheirData) {
  EXPECT_EQ(Cmd("OPEN \"OUT.TXT\" FOR OUTPUT AS #2"), "");
  EXPECT_EQ(Cmd("OPEN \"OUT2.TXT\" FOR OUTPUT AS 1"), "");
  // Numbers 1 and 2 are taken, with or without the # in OPEN.
  EXPECT_EQ(FindFreeFileNbr(), 3);
  OVfputc('x', 2);
  OVfputc('y', 1);
  // An error that has nothing to do with files still closes them all, and the single bytes held in
  // their buffers must reach the host.
  EXPECT_EQ(Cmd("PRINT 1/0"), "Error: Divide by zero");
  EXPECT_EQ(OVFilePtr[0], nullptr);
  EXPECT_EQ(OVFilePtr[1], nullptr);
  EXPECT_EQ(Host("OUT.TXT"), "x");
  EXPECT_EQ(Host("OUT2.TXT"), "y");
}

TEST_F(FileLayer, RemountAfterTheCardWasPulled) {
  EXPECT_EQ(Cmd("OPEN \"F.TXT\" FOR OUTPUT AS #1"), "");
  SDCardRemoved = 1;   // as the tick sees the card-detect switch
  EXPECT_EQ(Cmd("CLOSE #1"), "Error: File number is not open");
  EXPECT_EQ(Cmd("OPEN \"F.TXT\" FOR OUTPUT AS #1"), "");
  FSShutdown();        // a reset: the card is unmounted under the program
  EXPECT_EQ(Cmd("CLOSE #1"), "Error: File number is not open");
  // Closing every file (as SAVE does) takes a handle lost that way in its stride.
  for (bool pulled : {true, false}) {
    // Opening number 1 again on the second pass also shows that SAVE freed the slot of the lost
    // handle.
    EXPECT_EQ(Cmd("OPEN \"F.TXT\" FOR OUTPUT AS #1"), "");
    if (pulled)
      SDCardRemoved = 1;
    else
      FSShutdown();
    EXPECT_EQ(Cmd("SAVE \"P\""), "") << pulled;
  }
  FSAttachCard(dir.c_str(), false, false);
  // The new card state is noticed only when the card is mounted again, so the flag is set after
  // each attach.
  SDCardRemoved = 1;
  EXPECT_EQ(Cmd("OPEN \"F.TXT\" FOR OUTPUT AS #1"), "Error: SD card not found");
  FSAttachCard(dir.c_str(), true, true);
  SDCardRemoved = 1;
  EXPECT_EQ(Cmd("OPEN \"F.TXT\" FOR OUTPUT AS #1"), "Error: SD card is write protected");
  EXPECT_EQ(Cmd("SAVE \"P\""), "Error: SD card is write protected");
}

TEST_F(FileLayer, RefusedWritesAreReportedNeverSuccess) {
  Host("RO.TXT", "ro");
  chmod((dir + "/RO.TXT").c_str(), 0444);
  EXPECT_EQ(Cmd("OPEN \"RO.TXT\" FOR OUTPUT AS #1"), "Error: File is read only");
  // The host itself would let a read-only file be deleted from a writable folder, so this refusal
  // has to come from the file layer or the card code.
  EXPECT_EQ(Cmd("KILL \"RO.TXT\""), "Error: File is read only");
  EXPECT_EQ(Host("RO.TXT"), "ro");

  // A size limit makes the PC refuse the data as a full card would.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old, lim;
  getrlimit(RLIMIT_FSIZE, &old);
  lim = old;
  // Only the soft limit is lowered, which lets the old value be put back at the end.
  lim.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &lim);
  EXPECT_EQ(Cmd("OPEN \"FULL.TXT\" FOR OUTPUT AS #1"), "");
  std::string err;
  try {
    // Bytes are buffered, so the refusal comes when a full sector is written out, not at byte 101;
    // 2000 bytes are enough to get there. If nothing is thrown, err stays empty and the check
    // below fails.
    for (int i = 0; i < 2000; i++) OVfputc('z', 1);
  } catch (MarkJump &) {
    err = inpbuf;
  }
  EXPECT_EQ(err, "Error: No space on media\r\n");
  // Data still held when the file is closed is checked too.
  OptionErrorAbort = 0;
  EXPECT_EQ(Cmd("OPEN \"FULL2.TXT\" FOR OUTPUT AS #2"), "");
  // 200 bytes pass the limit of 100 but do not fill a sector, so the host first refuses them at
  // CLOSE. In continue mode only OVerrno tells of it.
  for (int i = 0; i < 200; i++) OVfputc('z', 2);
  EXPECT_EQ(Cmd("CLOSE #2"), "");
  EXPECT_EQ(OVerrno, 3);
  // The limit holds for the whole process and would make later tests fail.
  setrlimit(RLIMIT_FSIZE, &old);
}

}  // namespace
