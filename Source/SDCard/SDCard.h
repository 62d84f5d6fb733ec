// The card's file system as the firmware sees it: the FAT operations of the
// platform (FSfopen ... FindNext, FSerror and its CE_ codes) and the file
// layer's tables that turn those codes into BASIC error numbers and messages.
#pragma once
#include "FS.h"

// Every entry a search may return: files of any kind and directories (55).
#define ALL_ENTRIES (ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE | ATTR_DIRECTORY)

#define FERRORMSG_COUNT 17
extern const char *const FErrorMsg[FERRORMSG_COUNT];   // by BASIC error number
extern const int ErrorMap[34];                          // CE_ code -> BASIC error number

// "Invalid file or directory name" or "Cannot find file" after SDFileExists failed.
int ErrorNotFound(void);

