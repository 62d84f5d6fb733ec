// The SD card as the PC holds it: a folder. A host entry is on the card
// under its name upper-cased when that is an 8.3 name (FSNames.h says which
// of two spellings), and not at all otherwise or when it is a link or a
// special file. Every name is opened relative to the card folder one component at a
// time without following links, so nothing a program names can reach
// outside the folder. Write data is held in a sector buffer per handle and
// written out on close, on seek and when the card is detached.
#pragma once
#include "FS.h"

// Without these the card follows the board: its options (folder, program)
// and the socket's switches on RD4 and RD5. A test plugs in its own card:
// the folder, whether a card is in the socket and the write-protect switch;
// a null dir goes back to the board's. Returns false if the folder cannot be
// used (the card then reads as not formatted).
bool FSAttachCard(const char *dir, bool present, bool write_protected);
// A program given on the command line: readable as STARTUP_FILE_NAME, a name
// no card entry can have, wherever the file lives. Null or "" removes it.
// With the socket empty it is still read once after power-up: until then the
// media reads as present, with nothing else on it.
#define STARTUP_FILE_NAME ":START.BAS"
bool FSAttachStartupFile(const char *path);
// Power off: every open file written out and closed. Also run at exit.
void FSShutdown(void);
