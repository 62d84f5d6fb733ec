// The card's FAT file system as the firmware calls it: the MDD operations,
// their error codes and attributes. A name on the card is an upper-case 8.3
// name. (Where the card lives on the PC is Card.h.)
#pragma once
#include <cstddef>

// ---- error codes of FSerror() -------------------------------------------------
enum FSErrorCode {
  CE_GOOD = 0, CE_ERASE_FAIL, CE_NOT_PRESENT, CE_NOT_FORMATTED, CE_BAD_PARTITION,
  CE_UNSUPPORTED_FS, CE_INIT_ERROR, CE_NOT_INIT, CE_BAD_SECTOR_READ, CE_WRITE_ERROR,
  CE_INVALID_CLUSTER, CE_FILE_NOT_FOUND, CE_DIR_NOT_FOUND, CE_BAD_FILE, CE_DONE,
  CE_COULD_NOT_GET_CLUSTER, CE_FILENAME_2_LONG, CE_FILENAME_EXISTS, CE_INVALID_FILENAME,
  CE_DELETE_DIR, CE_DIR_FULL, CE_DISK_FULL, CE_DIR_NOT_EMPTY, CE_NONSUPPORTED_SIZE,
  CE_WRITE_PROTECTED, CE_FILENOTOPENED, CE_SEEK_ERROR, CE_BADCACHEREAD, CE_CARDFAT32,
  CE_READONLY, CE_WRITEONLY, CE_INVALID_ARGUMENT, CE_TOO_MANY_FILES_OPEN,
  CE_UNSUPPORTED_SECTOR_SIZE
};

// ---- directory entry attributes -------------------------------------------------
#define ATTR_READ_ONLY 0x01
#define ATTR_HIDDEN    0x02
#define ATTR_SYSTEM    0x04
#define ATTR_VOLUME    0x08
#define ATTR_DIRECTORY 0x10
#define ATTR_ARCHIVE   0x20
#define ATTR_MASK      0x3F

#define FS_MAX_FILES_OPEN 10
#define FS_SECTOR_SIZE 512

struct FSFILE;   // an open file; the pool holds FS_MAX_FILES_OPEN of them

struct SearchRec {
  char filename[13];          // 8.3 with the dot, zero-terminated
  unsigned char attributes;   // ATTR_ flags
  unsigned long filesize;
  unsigned long timestamp;    // FAT packed date (high 16 bits) and time
  // private to the search
  int entry;
  unsigned int searchattr;
};

// ---- the operations ----------------------------------------------------------------
unsigned char MDD_SDSPI_MediaDetect(void);      // card in the socket (RD4 low)
unsigned char MDD_SDSPI_WriteProtectState(void); // write-protect switch (RD5 high)
int FSInit(void);                                // mount: 1 done, 0 failed
FSFILE *FSfopen(const char *fileName, const char *mode);   // "r", "w", "a"
int FSfclose(FSFILE *fo);                        // 0, or -1 (EOF) when data could not be written
size_t FSfread(void *ptr, size_t size, size_t n, FSFILE *stream);
size_t FSfwrite(const void *ptr, size_t size, size_t n, FSFILE *stream);
int FSfeof(FSFILE *stream);
long FSftell(FSFILE *fo);
int FSfseek(FSFILE *stream, long offset, int whence);   // SEEK_SET/CUR/END; 0 or -1
int FSremove(const char *fileName);
int FSrename(const char *fileName, FSFILE *fo);
int FSmkdir(char *path);
int FSrmdir(char *path, unsigned char rmsubdirs);
int FSchdir(char *path);
char *FSgetcwd(char *path, int numbchars);
int FindFirst(const char *fileName, unsigned int attr, SearchRec *rec);
int FindNext(SearchRec *rec);
int FSerror(void);
int SetClockVars(unsigned int year, unsigned char month, unsigned char day,
                 unsigned char hour, unsigned char minute, unsigned char second);

// ---- beyond the MDD operations ----------------------------------------------------------
// The bytes from the file position on that one read from the card brings in
// (a page at most), at *data, without moving the position: a line reader
// scans them in place and moves on with FSfseek. 0 at the end of the file
// or on an error, which FSerror gives as FSfread's would. Valid until the
// next call on the file.
size_t FSfpeek(FSFILE *stream, const unsigned char **data);
// The program to run at power-up: "AUTORUN.BAS", or the name under which
// the card offers a program the board was given in its place.
const char *FSStartupFileName(void);
// Whether the card is mounted now. A reset of this board unmounts it but
// leaves the firmware's memory as it was (no C start-up clears it), so the
// file layer asks before it trusts the handles it holds.
bool FSIsMounted(void);
