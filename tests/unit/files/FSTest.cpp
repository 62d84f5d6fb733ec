// The card's file system over a host folder: names, data, directories,
// listings, protection and the walls around the folder.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Board.h"
#include "Card.h"
#include "Clock.h"
#include "FSNames.h"

namespace {

std::string ReadHost(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteHost(const std::string &path, const std::string &data) {
  std::ofstream f(path, std::ios::binary);
  f << data;
}

class FSTest : public ::testing::Test {
 protected:
  std::string root, outside;
  void SetUp() override {
    char t[] = "/tmp/ovfs-XXXXXX";
    outside = mkdtemp(t);
    root = outside + "/card";
    mkdir(root.c_str(), 0777);
    ASSERT_TRUE(FSAttachCard(root.c_str(), true, false));
    ASSERT_EQ(FSInit(), 1);
  }
  void TearDown() override {
    FSShutdown();
    FSAttachStartupFile(nullptr);
    std::string cmd = "rm -rf '" + outside + "'";
    (void)system(cmd.c_str());
  }
  std::string Put(const char *name, const std::string &data) {
    FSFILE *f = FSfopen(name, "w");
    EXPECT_NE(f, nullptr) << name;
    if (!f) return "";
    EXPECT_EQ(FSfwrite(data.data(), 1, data.size(), f), data.size());
    EXPECT_EQ(FSfclose(f), 0);
    return root + "/" + name;
  }
  std::string Get(const char *name) {
    FSFILE *f = FSfopen(name, "r");
    if (!f) return "<" + std::to_string(FSerror()) + ">";
    std::string s;
    char c;
    while (!FSfeof(f) && FSfread(&c, 1, 1, f) == 1) s += c;
    FSfclose(f);
    return s;
  }
  std::vector<std::string> List(const char *pattern) {
    std::vector<std::string> v;
    SearchRec r;
    for (int rc = FindFirst(pattern, 0x37, &r); rc == 0; rc = FindNext(&r))
      v.push_back(std::string(r.filename) + ((r.attributes & ATTR_DIRECTORY) ? "/" : ":" + std::to_string(r.filesize)));
    return v;
  }
};

TEST(FSNames, ShortNamesAndPatterns) {
  struct { const char *in, *out; } ok[] = {
      {"hello.bas", "HELLO.BAS"}, {"A", "A"}, {"ABCDEFGH.XYZ", "ABCDEFGH.XYZ"}, {"X.", "X"}, {"A$~!.(1)", "A$~!.(1)"}};
  for (auto &c : ok) {
    std::string s;
    EXPECT_TRUE(FSNormaliseName(c.in, s)) << c.in;
    EXPECT_EQ(s, c.out);
  }
  for (const char *bad : {"", ".", "..", ".BAS", "ABCDEFGHI", "A.BASX", "A.B.C", "A B", "../X", "/ETC", "A\\B", "A*", "A:"}) {
    std::string s;
    EXPECT_FALSE(FSNormaliseName(bad, s)) << bad;
  }
  struct { const char *pattern, *name; bool match; } m[] = {
      {"*.*", "A", true},      {"*.*", "A.BAS", true},   {"*.BAS", "A.BAS", true}, {"*.BAS", "A.TXT", false},
      {"A?.*", "AB.C", true},  {"A?.*", "A.C", true},    {"A?.*", "ABC.C", false}, {"*", "A.BAS", true},
      {"HELLO", "HELLO", true}, {"HELLO", "HELLO.BAS", false}, {"*.*", "..", true}};
  for (auto &c : m) {
    std::string p;
    ASSERT_TRUE(FSNormalisePattern(c.pattern, p));
    EXPECT_EQ(FSNameMatches(p, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST_F(FSTest, DataComesBackByteForByte) {
  std::string data;
  for (int i = 0; i < 3000; i++) data += (char)(i * 7);   // crosses several sectors, every byte value
  std::string host = Put("data.bin", data);
  EXPECT_EQ(ReadHost(root + "/DATA.BIN"), data);
  EXPECT_EQ(Get("DATA.BIN"), data);

  FSFILE *f = FSfopen("DATA.BIN", "a");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FSftell(f), 3000);
  EXPECT_EQ(FSfwrite("xyz", 1, 3, f), 3u);
  EXPECT_EQ(FSfclose(f), 0);
  EXPECT_EQ(Get("DATA.BIN"), data + "xyz");

  // "w" empties an existing file; reading a write handle and writing a read handle fail.
  f = FSfopen("DATA.BIN", "w");
  char c;
  EXPECT_EQ(FSfread(&c, 1, 1, f), 0u);
  EXPECT_EQ(FSerror(), CE_WRITEONLY);
  FSfclose(f);
  EXPECT_EQ(ReadHost(root + "/DATA.BIN"), "");
  f = FSfopen("DATA.BIN", "r");
  EXPECT_EQ(FSfwrite("x", 1, 1, f), 0u);
  EXPECT_EQ(FSerror(), CE_READONLY);
  EXPECT_TRUE(FSfeof(f));
  FSfclose(f);
}

// A peek shows what a read would give from the same place, and moves nothing.
TEST_F(FSTest, PeekShowsWhatAReadWouldGive) {
  std::string data;
  for (int i = 0; i < 9000; i++) data += (char)(i * 13);   // more than two pages
  Put("PEEK.BIN", data);
  FSFILE *f = FSfopen("PEEK.BIN", "r");
  ASSERT_NE(f, nullptr);
  std::string seen;
  for (;;) {
    const unsigned char *p;
    size_t n = FSfpeek(f, &p);
    EXPECT_EQ(FSerror(), CE_GOOD);
    if (n == 0) break;
    EXPECT_EQ(FSftell(f), (long)seen.size());
    size_t take = n > 1000 ? 1000 : n;   // and not always to the end of what is held
    seen.append((const char *)p, take);
    char c;
    ASSERT_EQ(FSfread(&c, 1, 1, f), 1u);
    EXPECT_EQ(c, (char)p[0]);
    ASSERT_EQ(FSfseek(f, (long)take - 1, SEEK_CUR), 0);
  }
  EXPECT_EQ(seen, data);
  EXPECT_TRUE(FSfeof(f));
  FSfclose(f);
  f = FSfopen("PEEK.BIN", "a");
  const unsigned char *p;
  EXPECT_EQ(FSfpeek(f, &p), 0u);
  EXPECT_EQ(FSerror(), CE_WRITEONLY);
  FSfclose(f);
  EXPECT_EQ(FSfpeek(f, &p), 0u);   // closed
  EXPECT_EQ(FSerror(), CE_FILENOTOPENED);
}

TEST_F(FSTest, WrittenFilesTakeTheClock) {
  EXPECT_EQ(SetClockVars(2025, 6, 15, 10, 20, 30), 0);
  Put("STAMP.TXT", "x");
  struct stat st;
  ASSERT_EQ(stat((root + "/STAMP.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1749982830);   // 2025-06-15 10:20:30
  SearchRec r;
  ASSERT_EQ(FindFirst("STAMP.TXT", 0x37, &r), 0);
  EXPECT_EQ(r.timestamp, ((45ul << 9 | 6 << 5 | 15) << 16) | (10 << 11 | 20 << 5 | 15));
  EXPECT_EQ(SetClockVars(2025, 13, 1, 0, 0, 0), -1);
}

TEST_F(FSTest, ASecondHandleSeesWhatTheFirstWrote) {
  FSFILE *w = FSfopen("LOG.TXT", "w");
  FSfwrite("abc", 1, 3, w);
  EXPECT_EQ(Get("LOG.TXT"), "abc");   // still open for writing
  FSfwrite("d", 1, 1, w);
  EXPECT_EQ(FSfclose(w), 0);
  EXPECT_EQ(Get("LOG.TXT"), "abcd");
}

TEST_F(FSTest, SwitchOffWritesWhatIsBuffered) {
  FSFILE *f = FSfopen("LOG.TXT", "w");
  ASSERT_NE(f, nullptr);
  FSfwrite("unsaved", 1, 7, f);
  FSShutdown();
  EXPECT_EQ(ReadHost(root + "/LOG.TXT"), "unsaved");
}

// Blocks are written a sector at a time: the same file, counts and
// positions as a byte at a time, across sectors, into a full sector after a
// seek back, and onto an appended file.
TEST_F(FSTest, BlocksWriteWhatBytesWrite) {
  std::string data;
  for (int i = 0; i < 3000; i++) data += (char)('a' + i % 23);
  struct Step { long seek; size_t n; };
  const Step steps[] = {{-1, 1},   {-1, 510}, {-1, 3}, {-1, 1200}, {1600, 10}, {1700, 20},
                        {100, 700}, {520, 4},  {-1, 600}, {1536, 512}, {1800, 5}};
  for (const char *mode : {"w", "a"}) {
    std::string got[2];
    for (int blocks = 0; blocks < 2; blocks++) {
      Put("W.DAT", "seed");
      FSFILE *f = FSfopen("W.DAT", mode);
      ASSERT_NE(f, nullptr);
      size_t from = 0;
      for (const Step &st : steps) {
        if (st.seek >= 0) {
          ASSERT_EQ(FSfseek(f, st.seek, SEEK_SET), 0);
        }
        size_t n = 0;
        if (blocks) {
          n = FSfwrite(data.data() + from, 1, st.n, f);
        } else {
          for (size_t i = 0; i < st.n; i++) n += FSfwrite(data.data() + from + i, 1, 1, f);
        }
        EXPECT_EQ(n, st.n);
        from = (from + st.n) % 1000;
        got[blocks] += std::to_string(FSftell(f)) + " ";
      }
      EXPECT_EQ(FSfclose(f), 0);
      got[blocks] += ReadHost(root + "/W.DAT");
    }
    EXPECT_EQ(got[0], got[1]) << mode;
  }
}

TEST_F(FSTest, FailedWriteIsReported) {
  // A file size limit makes the host refuse the data, as a full card would.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old, lim;
  getrlimit(RLIMIT_FSIZE, &old);
  lim = old;
  lim.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &lim);
  FSFILE *f = FSfopen("BIG.DAT", "w");
  ASSERT_NE(f, nullptr);
  std::string block(600, 'x');
  EXPECT_EQ(FSfwrite(block.data(), 1, 600, f), 600u);
  size_t n = FSfwrite(block.data(), 1, 600, f);   // the second sector goes past the limit
  int closed = FSfclose(f);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(n < 600 || closed != 0);
  EXPECT_EQ(FSerror(), CE_DISK_FULL);
}

// A block that the card refuses part of the way counts what a byte at a
// time would have put before the first refusal, and fails the same way:
// the sector that would not go is the second, or (after a seek back into a
// full sector, written back at each byte) the first.
TEST_F(FSTest, ARefusedBlockCountsAsTheBytesDo) {
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old, lim;
  getrlimit(RLIMIT_FSIZE, &old);
  std::string data(1200, 'y');
  for (long seekBack : {-1L, 300L}) {
    std::string seen[2];
    for (int blocks = 0; blocks < 2; blocks++) {
      FSFILE *f = FSfopen("FULL.DAT", "w");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(FSfwrite(data.data(), 1, 512, f), 512u);   // a full sector, written out
      if (seekBack >= 0) {
        ASSERT_EQ(FSfseek(f, seekBack, SEEK_SET), 0);
        ASSERT_EQ(FSfwrite(data.data(), 1, 1, f), 1u);   // the sector read back in, full
      }
      lim = old;
      lim.rlim_cur = seekBack >= 0 ? 100 : 1000;
      setrlimit(RLIMIT_FSIZE, &lim);
      size_t n = 0;
      if (blocks) {
        n = FSfwrite(data.data(), 1, data.size(), f);
      } else {
        while (n < data.size() && FSfwrite(data.data() + n, 1, 1, f) == 1) n++;
      }
      seen[blocks] = std::to_string(n) + " at " + std::to_string(FSftell(f)) + " error " + std::to_string(FSerror());
      FSfclose(f);
      setrlimit(RLIMIT_FSIZE, &old);
    }
    EXPECT_EQ(seen[0], seen[1]) << seekBack;
    EXPECT_NE(seen[1].rfind("1200 ", 0), 0u) << seekBack;   // it did fail
  }
}

// Every name in a host folder, dot names included.
std::vector<std::string> HostNames(const std::string &dir) {
  std::vector<std::string> v;
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) v.push_back(e->d_name);
    closedir(d);
  }
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(FSTest, RewritingReplacesTheFileOnlyWhenComplete) {
  Put("OLD.BAS", "old");
  chmod((root + "/OLD.BAS").c_str(), 0640);
  FSFILE *w = FSfopen("OLD.BAS", "w");
  ASSERT_NE(w, nullptr);
  FSfwrite("new", 1, 3, w);
  EXPECT_EQ(ReadHost(root + "/OLD.BAS"), "old");   // the old file stands while it is written
  EXPECT_EQ(Get("OLD.BAS"), "new");                 // a reader sees what has been written
  EXPECT_EQ(List("*.*"), std::vector<std::string>{"OLD.BAS:3"});
  EXPECT_EQ(FSfclose(w), 0);
  EXPECT_EQ(ReadHost(root + "/OLD.BAS"), "new");
  EXPECT_EQ(HostNames(root), std::vector<std::string>{"OLD.BAS"});
  struct stat st;
  ASSERT_EQ(stat((root + "/OLD.BAS").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  // A card too full for the new file: the write fails and the old one stays whole.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit old, lim;
  getrlimit(RLIMIT_FSIZE, &old);
  lim = old;
  lim.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &lim);
  std::string block(1200, 'x');
  for (bool sectorFull : {true, false}) {   // refused while writing, or only when closed
    w = FSfopen("OLD.BAS", "w");
    ASSERT_NE(w, nullptr);
    size_t n = FSfwrite(block.data(), 1, sectorFull ? 1200 : 1000, w);
    if (!sectorFull) FSfwrite(block.data(), 1, 10, w);   // the last 10 bytes wait in the buffer
    int closed = FSfclose(w);
    EXPECT_TRUE(n < 1200 && closed != 0) << sectorFull;
    EXPECT_EQ(FSerror(), CE_DISK_FULL);
    EXPECT_EQ(ReadHost(root + "/OLD.BAS"), "new");
    EXPECT_EQ(HostNames(root), std::vector<std::string>{"OLD.BAS"});
  }
  setrlimit(RLIMIT_FSIZE, &old);

  // One left over from a session killed while rewriting does not get in the way.
  WriteHost(root + "/.OLD.BAS.new", "half");
  Put("OLD.BAS", "again");
  EXPECT_EQ(HostNames(root), std::vector<std::string>{"OLD.BAS"});
  EXPECT_EQ(ReadHost(root + "/OLD.BAS"), "again");
}

TEST_F(FSTest, AFolderTakenAwayIsACardPulledOut) {
  auto look = [] { BoardAdvance(300 * COUNTS_PER_MS); };   // past the time between looks
  auto rmrf = [](const std::string &d) { (void)system(("rm -rf '" + d + "'").c_str()); };
  // A write held in the buffer is not noticed before the next look; the close is.
  FSFILE *f = FSfopen("LOG.TXT", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FSfwrite("abc", 1, 3, f), 3u);
  rmrf(root);
  EXPECT_EQ(FSfwrite("d", 1, 1, f), 1u);
  EXPECT_NE(FSfclose(f), 0);
  EXPECT_EQ(FSerror(), CE_NOT_PRESENT);
  EXPECT_FALSE(FSIsMounted());
  EXPECT_FALSE(MDD_SDSPI_MediaDetect());
  EXPECT_EQ(FSfopen("LOG.TXT", "w"), nullptr);
  EXPECT_EQ(FSerror(), CE_NOT_PRESENT);
  // Put back, it is a card put in, seen at the next look.
  mkdir(root.c_str(), 0777);
  look();
  EXPECT_TRUE(MDD_SDSPI_MediaDetect());
  ASSERT_EQ(FSInit(), 1);
  EXPECT_TRUE(List("*.*").empty());

  // Once looked at, the write itself fails, and so does every later use;
  // a folder removed and made again is another card.
  for (bool again : {false, true}) {
    f = FSfopen("LOG.TXT", "w");
    ASSERT_NE(f, nullptr);
    FSfwrite("abc", 1, 3, f);
    rmrf(root);
    if (again) mkdir(root.c_str(), 0777);
    look();
    EXPECT_EQ(FSfwrite("d", 1, 1, f), 0u) << again;
    EXPECT_EQ(FSerror(), CE_NOT_PRESENT);
    EXPECT_NE(FSfclose(f), 0);
    EXPECT_FALSE(MDD_SDSPI_MediaDetect());
    mkdir(root.c_str(), 0777);
    look();
    EXPECT_TRUE(MDD_SDSPI_MediaDetect());
    ASSERT_EQ(FSInit(), 1);
    EXPECT_TRUE(List("*.*").empty()) << again;
  }
}

TEST_F(FSTest, NothingOutsideTheFolderIsReachable) {
  WriteHost(outside + "/SECRET.TXT", "secret");
  mkdir((outside + "/OUTDIR").c_str(), 0777);
  symlink((outside + "/SECRET.TXT").c_str(), (root + "/LINK.TXT").c_str());
  symlink((outside + "/OUTDIR").c_str(), (root + "/LINKDIR").c_str());
  mkfifo((root + "/FIFO").c_str(), 0666);

  for (const char *name : {"../SECRET.TXT", "/tmp/x", "..\\SECRET.TXT", "LINK.TXT", "FIFO"}) {
    EXPECT_EQ(FSfopen(name, "r"), nullptr) << name;
    EXPECT_EQ(FSfopen(name, "w"), nullptr) << name;
    EXPECT_EQ(FSerror(), CE_INVALID_FILENAME) << name;
  }
  EXPECT_EQ(ReadHost(outside + "/SECRET.TXT"), "secret");   // not truncated through the link
  EXPECT_NE(FSremove("LINK.TXT"), 0);
  EXPECT_EQ(access((outside + "/SECRET.TXT").c_str(), F_OK), 0);
  EXPECT_NE(FSchdir((char *)"LINKDIR"), 0);
  EXPECT_NE(FSchdir((char *)".."), 0);
  EXPECT_EQ(FSerror(), CE_INVALID_FILENAME);
  EXPECT_NE(FSmkdir((char *)"..\\ESCAPE"), 0);
  EXPECT_EQ(access((outside + "/ESCAPE").c_str(), F_OK), -1);
  // Links, pipes and names that are not 8.3 in any case are not on the card.
  WriteHost(root + "/LONGFILENAME.BAS", "x");
  WriteHost(root + "/dot.", "x");
  EXPECT_TRUE(List("*.*").empty());
}

TEST_F(FSTest, HostNamesInAnyCaseAreOnTheCardUpperCased) {
  WriteHost(root + "/guess.bas", "g");
  WriteHost(root + "/MyGame.BAS", "m");
  mkdir((root + "/games").c_str(), 0777);
  mkdir((root + "/Empty").c_str(), 0777);
  EXPECT_EQ(List("*.*"), (std::vector<std::string>{"EMPTY/", "GAMES/", "GUESS.BAS:1", "MYGAME.BAS:1"}));
  EXPECT_EQ(Get("GUESS.BAS"), "g");
  EXPECT_EQ(Get("guess.BAS"), "g");

  // Written, renamed and deleted under the card name, in the host file it stands for.
  Put("MYGAME.BAS", "new");
  EXPECT_EQ(ReadHost(root + "/MyGame.BAS"), "new");
  EXPECT_EQ(access((root + "/MYGAME.BAS").c_str(), F_OK), -1);
  FSFILE *f = FSfopen("GUESS.BAS", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FSrename("MYGAME.BAS", f), -1);   // another spelling of a name is that name
  EXPECT_EQ(FSerror(), CE_FILENAME_EXISTS);
  EXPECT_EQ(FSrename("PLAY.BAS", f), 0);
  FSfclose(f);
  EXPECT_EQ(ReadHost(root + "/PLAY.BAS"), "g");
  EXPECT_EQ(access((root + "/guess.bas").c_str(), F_OK), -1);
  EXPECT_EQ(FSremove("MYGAME.BAS"), 0);
  EXPECT_EQ(access((root + "/MyGame.BAS").c_str(), F_OK), -1);

  // Directories too.
  EXPECT_EQ(FSmkdir((char *)"GAMES"), -1);
  ASSERT_EQ(FSchdir((char *)"GAMES"), 0);
  char cwd[256];
  EXPECT_STREQ(FSgetcwd(cwd, 256), "\\GAMES");
  Put("HI.TXT", "hi");
  EXPECT_EQ(ReadHost(root + "/games/HI.TXT"), "hi");
  FSchdir((char *)"\\");
  EXPECT_EQ(FSrmdir((char *)"EMPTY", 0), 0);
  EXPECT_EQ(access((root + "/Empty").c_str(), F_OK), -1);
}

TEST_F(FSTest, OfTwoSpellingsOneIsShownAndTheOtherLeftAlone) {
  WriteHost(root + "/twin.txt", "lower");
  WriteHost(root + "/Twin.txt", "mixed");
  EXPECT_EQ(List("TWIN.*"), (std::vector<std::string>{"TWIN.TXT:5"}));
  EXPECT_EQ(Get("TWIN.TXT"), "mixed");   // the first in byte order
  Put("TWIN.TXT", "written");
  EXPECT_EQ(ReadHost(root + "/Twin.txt"), "written");
  EXPECT_EQ(ReadHost(root + "/twin.txt"), "lower");
  WriteHost(root + "/TWIN.TXT", "upper");   // the upper-case spelling comes first of all
  EXPECT_EQ(Get("TWIN.TXT"), "upper");
  EXPECT_EQ(FSremove("TWIN.TXT"), 0);
  EXPECT_EQ(ReadHost(root + "/Twin.txt"), "written");
  EXPECT_EQ(ReadHost(root + "/twin.txt"), "lower");
  EXPECT_EQ(List("*.*"), (std::vector<std::string>{"TWIN.TXT:7"}));
}

TEST_F(FSTest, DirectoriesAndTheListing) {
  Put("B.BAS", "12345");
  Put("A.TXT", "1");
  ASSERT_EQ(FSmkdir((char *)"sub"), 0);
  EXPECT_EQ(List("*.*"), (std::vector<std::string>{"A.TXT:1", "B.BAS:5", "SUB/"}));
  EXPECT_EQ(List("*.BAS"), (std::vector<std::string>{"B.BAS:5"}));
  char cwd[256];
  EXPECT_STREQ(FSgetcwd(cwd, 256), "\\");
  ASSERT_EQ(FSchdir((char *)"SUB"), 0);
  EXPECT_STREQ(FSgetcwd(cwd, 256), "\\SUB");
  ASSERT_EQ(FSmkdir((char *)"DEEP"), 0);
  ASSERT_EQ(FSchdir((char *)"deep"), 0);
  EXPECT_STREQ(FSgetcwd(cwd, 256), "\\SUB\\DEEP");
  EXPECT_EQ(List("*.*"), (std::vector<std::string>{"./", "../"}));
  Put("IN.TXT", "in");
  EXPECT_EQ(ReadHost(root + "/SUB/DEEP/IN.TXT"), "in");
  ASSERT_EQ(FSchdir((char *)"..\\.."), 0);
  EXPECT_STREQ(FSgetcwd(cwd, 256), "\\");
  ASSERT_EQ(FSchdir((char *)"\\SUB"), 0);
  EXPECT_EQ(FSrmdir((char *)"DEEP", 0), -1);
  EXPECT_EQ(FSerror(), CE_DIR_NOT_EMPTY);
  EXPECT_EQ(FSrmdir((char *)"\\SUB", 0), -1);   // the current directory stays
  EXPECT_EQ(FSchdir((char *)"NOPE"), -1);
  EXPECT_EQ(FSerror(), CE_DIR_NOT_FOUND);
  FSchdir((char *)"\\");
  EXPECT_EQ(FSrmdir((char *)"NOPE", 0), -1);
  EXPECT_EQ(FSerror(), CE_DIR_NOT_FOUND);
}

TEST_F(FSTest, RemoveAndRename) {
  Put("OLD.TXT", "old");
  Put("OTHER.TXT", "other");
  FSmkdir((char *)"DIR");
  EXPECT_EQ(FSremove("NONE.TXT"), -1);
  EXPECT_EQ(FSerror(), CE_FILE_NOT_FOUND);
  EXPECT_EQ(FSremove("DIR"), -1);
  EXPECT_EQ(FSerror(), CE_DELETE_DIR);

  FSFILE *f = FSfopen("OLD.TXT", "r");
  EXPECT_EQ(FSrename("OTHER.TXT", f), -1);   // never replaces
  EXPECT_EQ(FSerror(), CE_FILENAME_EXISTS);
  EXPECT_EQ(FSrename("../OUT.TXT", f), -1);
  EXPECT_EQ(FSerror(), CE_INVALID_FILENAME);
  symlink((outside + "/NOWHERE").c_str(), (root + "/LINK.TXT").c_str());   // a dangling link is an entry too
  EXPECT_EQ(FSrename("LINK.TXT", f), -1);
  EXPECT_EQ(FSerror(), CE_FILENAME_EXISTS);
  EXPECT_EQ(FSrename("new.txt", f), 0);
  FSfclose(f);
  EXPECT_EQ(Get("NEW.TXT"), "old");
  EXPECT_EQ(Get("OTHER.TXT"), "other");
  EXPECT_EQ(Get("OLD.TXT"), "<" + std::to_string(CE_FILE_NOT_FOUND) + ">");
  EXPECT_EQ(FSremove("new.txt"), 0);
  EXPECT_EQ(List("*.TXT"), (std::vector<std::string>{"OTHER.TXT:5"}));
}

TEST_F(FSTest, WriteProtectedCard) {
  Put("KEEP.TXT", "keep");
  FSAttachCard(root.c_str(), true, true);
  ASSERT_EQ(FSInit(), 1);
  EXPECT_EQ(MDD_SDSPI_WriteProtectState(), 1);
  EXPECT_EQ(FSfopen("NEW.TXT", "w"), nullptr);
  EXPECT_EQ(FSerror(), CE_WRITE_PROTECTED);
  EXPECT_EQ(FSfopen("KEEP.TXT", "a"), nullptr);
  EXPECT_EQ(FSremove("KEEP.TXT"), -1);
  EXPECT_EQ(FSmkdir((char *)"D"), -1);
  EXPECT_EQ(FSerror(), CE_WRITE_PROTECTED);
  EXPECT_EQ(Get("KEEP.TXT"), "keep");

  FSAttachCard(root.c_str(), false, false);
  EXPECT_EQ(MDD_SDSPI_MediaDetect(), 0);
  EXPECT_EQ(FSInit(), 0);
  EXPECT_EQ(FSfopen("KEEP.TXT", "r"), nullptr);
}

TEST_F(FSTest, StartupFileUnderItsReservedName) {
  WriteHost(outside + "/prog.bas", "10 PRINT 1\n");
  ASSERT_TRUE(FSAttachStartupFile((outside + "/prog.bas").c_str()));
  SearchRec r;
  EXPECT_EQ(FindFirst(STARTUP_FILE_NAME, 0x37, &r), 0);
  EXPECT_EQ(Get(STARTUP_FILE_NAME), "10 PRINT 1\n");
  EXPECT_EQ(FSfopen(STARTUP_FILE_NAME, "w"), nullptr);   // never written through the card
  EXPECT_EQ(List("*.*").size(), 0u);
}

TEST_F(FSTest, WithNoCardTheStartupFileIsReadOnceAndNothingElse) {
  Put("A.TXT", "on the folder");
  WriteHost(outside + "/prog.bas", "10 PRINT 1\n");
  ASSERT_TRUE(FSAttachCard(root.c_str(), false, false));
  ASSERT_TRUE(FSAttachStartupFile((outside + "/prog.bas").c_str()));
  EXPECT_EQ(MDD_SDSPI_MediaDetect(), 1);
  ASSERT_EQ(FSInit(), 1);
  EXPECT_EQ(FSfopen("A.TXT", "r"), nullptr);   // the folder is not the card
  EXPECT_EQ(FSfopen("NEW.TXT", "w"), nullptr);
  EXPECT_EQ(Get(STARTUP_FILE_NAME), "10 PRINT 1\n");
  EXPECT_FALSE(FSIsMounted());   // read: the socket is empty again
  EXPECT_EQ(MDD_SDSPI_MediaDetect(), 0);
  EXPECT_EQ(FSInit(), 0);
  EXPECT_EQ(FSerror(), CE_NOT_PRESENT);
  EXPECT_EQ(access((root + "/NEW.TXT").c_str(), F_OK), -1);
}

// A host that keeps the card elsewhere too copies it out after each change,
// and only then: reading changes nothing.
int changes;
void CountChange(void) { changes++; }

TEST_F(FSTest, EveryChangeToTheCardIsAnnounced) {
  FSAtCardChanged(CountChange);
  char dir[] = "SUB", gone[] = "GONE";
  struct Step {
    const char *what;
    std::function<bool()> act;
    int announced;
  } steps[] = {
      {"a file written and closed", [&] { return !Put("A.TXT", "data").empty(); }, 1},
      {"a file made and closed empty", [&] { return FSfclose(FSfopen("E.TXT", "w")) == 0; }, 1},
      {"a file read", [&] { return Get("A.TXT") == "data"; }, 0},
      {"a file removed", [&] { return FSremove("E.TXT") == 0; }, 1},
      {"a missing file not removed", [&] { return FSremove("E.TXT") != 0; }, 0},
      {"a directory made", [&] { return FSmkdir(dir) == 0 && FSmkdir(gone) == 0; }, 2},
      {"a directory removed", [&] { return FSrmdir(gone, 0) == 0; }, 1},
      {"a listing", [&] { return List("*.*").size() == 2; }, 0},
      {"a file renamed", [&] {
         FSFILE *f = FSfopen("A.TXT", "r");
         return FSrename("B.TXT", f) == 0 && FSfclose(f) == 0;
       }, 1},
  };
  for (const Step &step : steps) {
    changes = 0;
    EXPECT_TRUE(step.act()) << step.what;
    EXPECT_EQ(changes, step.announced) << step.what;
  }
  FSAtCardChanged(nullptr);
}

}  // namespace
