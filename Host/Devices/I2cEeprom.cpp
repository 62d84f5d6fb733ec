// The EEPROM's address pointer, page buffer and write cycle; the file is
// opened once and each page written is written back to it at once, so
// nothing is lost however the session ends.
#include "I2cEeprom.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "Board.h"

// Serves bus transfers from a memory array and copies changes to a file when one is in use.
// Address opens a transfer and clears what the last one left, Written takes the two address bytes
// and then gathers data in the page buffer, and Stopped moves that buffer into memory and the file
// and starts the busy time. The pointer outlives a transfer, so a read goes on from where the last
// one left it.
I2cEeprom::I2cEeprom(int addr) : I2cDevice("the EEPROM at " + I2cHex(addr), addr) {
  memset(memory, 0xFF, sizeof memory);
}

namespace {
std::vector<const I2cEeprom *> keepingFiles;   // the EEPROMs with a file, to keep one file to one chip
}

I2cEeprom::~I2cEeprom() {
  if (!file) return;
  fclose(file);
  for (size_t i = 0; i < keepingFiles.size(); i++)
    if (keepingFiles[i] == this) keepingFiles.erase(keepingFiles.begin() + (long)i);
}

bool I2cEeprom::UseFile(const std::string &p, std::string &error) {
  path = p;
  int fd = open(p.c_str(), O_RDWR);
  bool made = false;
  if (fd < 0 && errno == ENOENT) {
    // O_EXCL makes this fail if the file has appeared since the first open, so a file not made
    // here is never filled with 0xFF.
    fd = open(p.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    made = fd >= 0;
  }
  if (fd < 0) {
    error = "cannot open the EEPROM file " + p + ": " + strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = "the EEPROM file " + p + " is not a file";
    return false;
  }
  // Device and inode are compared, not paths, so a second name for the same file is caught too.
  for (const I2cEeprom *other : keepingFiles)
    if (other->fileDevice == st.st_dev && other->fileInode == st.st_ino) {
      close(fd);
      error = "the EEPROM file " + p + " is kept by " + other->name + " already";
      return false;
    }
  if (!made && st.st_size != kSize) {
    close(fd);
    error = "the EEPROM file " + p + " is " + std::to_string((long long)st.st_size) + " bytes, not " +
            std::to_string(kSize) + ": refused";
    return false;
  }
  file = fdopen(fd, "r+b");
  if (!file) {
    close(fd);
    error = "cannot open the EEPROM file " + p + ": " + strerror(errno);
    return false;
  }
  fileDevice = st.st_dev;
  fileInode = st.st_ino;
  bool ok = made ? fwrite(memory, 1, kSize, file) == (size_t)kSize && fflush(file) == 0
                 : fread(memory, 1, kSize, file) == (size_t)kSize;
  if (!ok) {
    error = (made ? "cannot write the EEPROM file " : "cannot read the EEPROM file ") + p;
    fclose(file);
    file = nullptr;
    if (made) unlink(p.c_str());
    return false;
  }
  keepingFiles.push_back(this);
  return true;
}

I2cTarget::Answer I2cEeprom::Address(uint8_t first) {
  if (!Mine(first) || BoardNow() < busyUntil) return NACK;   // busy with its write cycle
  addressBytes = 0;
  pageDirty = 0;
  return first & 1 ? TRANSMIT : RECEIVE;
}

bool I2cEeprom::Written(uint8_t byte) {
  if (addressBytes == 0) {
    // Bytes 0x81 and 0x23 give 0x0123: dropping the top bit keeps the pointer below kSize, so
    // memory is not indexed past its end.
    pointer = (uint16_t)((byte & 0x7F) << 8 | (pointer & 0xFF));
    addressBytes = 1;
  } else if (addressBytes == 1) {
    pointer = (uint16_t)((pointer & 0x7F00) | byte);
    addressBytes = 2;
  } else {
    // The first data byte fixes the page. From pointer 0x013E the base is 0x0100 and the bytes go
    // to slots 62, 63, then 0.
    if (!pageDirty) pageBase = (uint16_t)(pointer & ~(kPage - 1));
    page[pointer % kPage] = byte;
    pageDirty |= 1ull << (pointer % kPage);
    pointer = (uint16_t)(pageBase | ((pointer + 1) % kPage));   // the page wraps
  }
  return true;
}

int I2cEeprom::NextByte() {
  uint8_t b = memory[pointer];
  pointer = (uint16_t)((pointer + 1) % kSize);
  return b;
}

// A start before the stop (or none at all) leaves the page unwritten.
void I2cEeprom::Started() { pageDirty = 0; }

void I2cEeprom::Stopped() {
  // Reads and writes of the address alone end here, with no write cycle.
  if (!pageDirty) return;
  for (int i = 0; i < kPage; i++)
    if (pageDirty >> i & 1) memory[pageBase + i] = page[i];
  pageDirty = 0;
  busyUntil = BoardNow() + kWriteCycle;
  if (!file) return;
  // The seek is also what C requires between the fread in UseFile and a write on the same stream.
  if (fseek(file, pageBase, SEEK_SET) != 0 || fwrite(memory + pageBase, 1, kPage, file) != (size_t)kPage ||
      fflush(file) != 0) {
    if (!warned) fprintf(stderr, "ondravel: cannot write the EEPROM file %s: %s\n", path.c_str(), strerror(errno));
    warned = true;
  }
}
