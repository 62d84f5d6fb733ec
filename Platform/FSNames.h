// 8.3 names as a FAT card holds them: the checks that decide whether a name
// (or a host entry) can be on the card, and the wildcard match of FindFirst.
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
// Two names alike but for the case of their ASCII letters.
bool FSSameName(const char *a, const char *b);
