// DOS names for host names: upper case 8.3 names in code page 866, stable
// "~N" aliases for host names that are not 8.3, and the DOS wildcard match.
#pragma once
#include <cstdint>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_files.h"

// Code page 866 upper case: Latin and Cyrillic letters, others unchanged.
std::uint8_t DosUpper(std::uint8_t c);
std::string DosUpper(std::string_view text);
// True for a code page 866 character that a DOS file name may hold.
bool DosNameChar(std::uint8_t c);

// The 8.3 name of a host name (UTF-8) when it is one already, upper case in
// code page 866; nothing when the host name needs an alias.
std::optional<std::string> ShortName(std::string_view hostName);
// A name as a program typed it (code page 866), made into the form the
// directory holds: upper case, name cut to 8 and extension to 3 characters,
// as DOS does. "." and ".." stay. Nothing when it holds a forbidden character;
// with wildcards, "*" and "?" are allowed.
std::optional<std::string> NormalizeDosName(std::string_view dosName, bool wildcards = false);

// DOS names given out in one host directory: host name -> DOS name. Names
// stay what they were for as long as the host entry exists, so a name seen
// once keeps naming the same file.
using DirNames = std::unordered_map<std::string, std::string>;
// The DOS names of entries, in the entries' order, and the updated names of
// that directory. An entry no alias can be made for gets the empty text.
std::vector<std::string> AssignDosNames(DirNames& names, const std::vector<HostEntry>& entries);

// DOS wildcard rules over 8.3 names: "?" matches any one character or the
// blank padding, "*" fills the rest of the name or the extension with "?";
// a mask without a point matches only names without an extension.
bool MatchMask(std::string_view mask, std::string_view name);
