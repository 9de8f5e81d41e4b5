// Files written whole or not at all: the bytes go to a temporary file made
// exclusively beside the target (so a name planted there in advance, a
// symbolic link say, is never followed), which is then moved over it.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// The characters a temporary name adds to its target's name.
inline constexpr std::size_t kTempSuffixLength = 7;

// Creates the temporary file for target; nullptr when it cannot.
std::FILE* CreateBeside(const std::string& target, std::string& tempPath);
// Closes the temporary file and moves it over target; on any fault the
// temporary file is removed and target left as it was.
bool CommitBeside(std::FILE* file, const std::string& tempPath, const std::string& target);
// Both at once, for bytes at hand.
bool WriteFileWhole(const std::string& target, std::string_view bytes);
