// File names for imported strips: 8.3, upper case, unique in their directory.
#pragma once
#include <map>
#include <string>
#include <vector>

// The names already in a directory: in upper case, as the workstation's file
// chooser (which ignores case) sees them, each with every host name that
// shows as it (one, or several that differ only in case).
using DirectoryNames = std::map<std::string, std::vector<std::string>>;
DirectoryNames NamesInDirectory(const std::string& dir);

// Names for count strips of the record, made one after another, so that a
// long record's names are never all held: as much of the record's name as
// fits (letters and digits), "_" and a number from 1 of at least three
// digits, then ".CAR". Without replace a name already taken is passed over;
// with it, numbers run from 1 whatever is there.
class StripNames {
 public:
  StripNames(const std::string& recordName, long long count, const DirectoryNames& taken, bool replace);
  // False when fewer than count 8.3 names are left.
  bool Enough() const { return width_ > 0; }
  // The next name; Restart begins the sequence again.
  std::string Next();
  void Restart() { number_ = 0; }

 private:
  std::string NameOf(long long number) const;
  std::string prefix_;
  std::size_t width_ = 0;  // digits of the number; 0 when none is wide enough
  const DirectoryNames& taken_;
  bool replace_;
  long long number_ = 0;
};
