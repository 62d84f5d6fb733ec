// 8.3 names as a FAT card holds them: the checks that decide whether a name
// (or a host entry) can be on the card, the wildcard match of FindFirst, and
// the map between card names and the host entries that stand for them. A
// card shows upper-case names, as FAT's short names are; a host entry is on
// the card under its name upper-cased, so `guess.bas` is GUESS.BAS.
#pragma once
#include <string>

// Upper-cases and checks a name: 1-8 name characters, optionally a dot and
// up to 3 more, from the FAT short-name set. "NAME." becomes "NAME".
// Returns false (out untouched) for anything else, including "." and "..".
bool FSNormaliseName(const char *in, std::string &out);
// The same for a search pattern, which may also hold * and ?.
bool FSNormalisePattern(const char *in, std::string &out);
// True when an 8.3 name (or the entries "." and "..") matches a normalised pattern.
bool FSNameMatches(const std::string &pattern, const std::string &name);

// The card name of a host entry: its name upper-cased, when that is an 8.3
// name (`MyGame.BAS` is MYGAME.BAS). False for any other (`NAME.`, `.git`).
bool FSCardName(const char *host, std::string &card);
// The host entry that stands for a card name in the directory dirfd: of the
// entries whose names differ from it only in case, the first in byte order,
// which is the upper-case one when there is one. The others are not on the
// card, and nothing the card does touches them. With none there, the card
// name itself, so that a new entry takes the upper-case name.
std::string FSHostName(int dirfd, const std::string &card);
// Two names alike but for the case of their ASCII letters.
bool FSSameName(const char *a, const char *b);
