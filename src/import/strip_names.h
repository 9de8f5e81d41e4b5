// File names for imported strips: 8.3, upper case, unique in their directory.
#pragma once
#include <map>
#include <string>
#include <vector>

// The names already in a directory: in upper case, as the workstation's file
// chooser (which ignores case) sees them, each with its name on the host.
std::map<std::string, std::string> NamesInDirectory(const std::string& dir);
// Names for count strips of the record: as much of the record's name as fits
// (letters and digits), "_" and a number from 1 of at least three digits,
// then ".CAR". Without replace a name already taken is passed over; with it,
// numbers run from 1 whatever is there. Fewer than count when no more 8.3
// names are left.
std::vector<std::string> StripNames(const std::string& recordName, long long count,
                                    const std::map<std::string, std::string>& taken, bool replace);
