// The board header: pin assignments and the declarations shared between the
// console, the screen, the tick, the file layer and the interpreter. The
// pins, serial ports, I2C and program interrupts have headers of their own
// (OVBasic/External.h, Serial/serial.h, OVBasic/I2C.h, OVBasic/Misc.h).
#pragma once
#include "OVBasic/OVBasic.h"

#define VERSION "2.5Y"

// ---- data RAM layout (fixed addresses, so PEEK and POKE find them) ----------
// Offsets into the board's 128 KB of data RAM (KSEG1 0xA0000000, KSEG0 0x80000000).
#define RAM_HEAP_OFFSET     0x00001000u   // HEAP_SIZE bytes: BASIC arrays, strings, serial rings
#define RAM_PMEMORY_OFFSET  0x0000C000u   // PROG_SIZE bytes + 4 spare zeros
#define RAM_VA_OFFSET       0x00014000u   // the frame buffer, 6480 words

// ---- console (Main/Console.cpp) ----------------------------------------------
#define INP_QUEUE_SIZE 256
extern volatile unsigned char InpQueue[INP_QUEUE_SIZE];
extern volatile int InpQueueHead, InpQueueTail;
extern volatile int OVAbort;
extern int FileXfr;
extern volatile char PrintSignonToUSB;
extern const char SignOn[];

int OVInkey(void);
char OVgetchar(void);
char OVputchar(char c);
void OVPrintString(const char *s);
void OVputs(const char *s, int n);     // n bytes, as OVputchar would send each
void USBPutchar(char c);
int CheckAbort(void);
void InpQueuePut(unsigned char c);   // store at the head unless the ring is full (the new byte is dropped)

// ---- start-up (Main/Main.cpp) ------------------------------------------------------
void firmware_main(void);              // the reset vector's main(); never returns
extern unsigned int _excep_code, _excep_addr;

// ---- screen (Video/) ---------------------------------------------------------------
extern unsigned int *const VA;         // 6480 words at RAM_VA_OFFSET
extern int HRes, VRes, vga;
extern int OVPosX, OVPosY, OVCharPos;
void initVideo(void);
void plot(int x, int y, char b);
int pixel(int x, int y);
void OVcls(void);
void DrawChar(int x, int y, char c);
void VideoPutc(char c);
void VideoPuts(const char *s, int n);  // n bytes, as VideoPutc would draw each
void OVCursor(char b);
void OVline(int x1, int y1, int x2, int y2, int colour);
void OVbox(int x1, int y1, int x2, int y2, int fill, int colour);
void OVCircle(int x, int y, int radius, int fill, int colour);

// ---- keyboard (Keyboard/) ------------------------------------------------------------
void initKeyboard(void);

// ---- the 1 ms tick and clock (Timers/) ---------------------------------------------------
extern volatile unsigned int mSecTimer, TickTimer, PauseTimer, IntPauseTimer, SecondsTimer;
extern volatile int second, minute, hour, day, month, year;
extern volatile int SDActivityLED, SDCardRemoved;
void initTimers(void);

// ---- file layer (OVBasic/Files.cpp) --------------------------------------------------------
#define MAXOPENFILES 10
extern void *OVFilePtr[MAXOPENFILES];
extern int OVerrno;
int ErrorThrow(int e);
int ErrorCheck(void);
int InitSDCard(void);
int SDFileExists(char *fname);
int FindFreeFileNbr(void);
// PRINT and WRITE lists: the file number of a leading "#n" item (0, the
// console, when there is none), and in *first the index of the first value.
int LeadingFileNumber(char *const *argv, int argc, int *first);
void OVfopen(char *fname, const char *mode, int fnbr);
void OVfclose(int fnbr);
void CloseAllFiles(void);
char OVfputc(char c, int fnbr);
void OVfputs(const char *p, int fnbr);
unsigned char OVfgetc(int fnbr);
int OVfeof(int fnbr);
int OVgetline(int filenbr, char *p);   // the length of the line read, as a C string

// ---- program storage (OVBasic/) ---------------------------------------------------------------
char *llist(char *b, char *p);
void flist(int fnbr, int fromnbr, int tonbr);
// The next console key, waiting for it (no cursor shown, no CR translation).
int WaitForKey(void);
// The page pause of LIST and FILES: "PRESS ANY KEY ..." until a key, then erased.
void PressAnyKey(void);
void mergefile(char *fname);
