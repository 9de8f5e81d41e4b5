// What the DOS services share inside the platform: paths taken apart and
// looked up, and the directory view over the host's files. Not for the
// program's own code, which goes through dos_files.h.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace dosfs {

// A path taken apart: its drive and its directories, by DOS name and, once
// looked up, by host name (empty until then).
struct DosPath {
  int drive = 0;
  std::vector<std::string> dos, host;
};

std::string HostJoin(const std::string& root, const std::vector<std::string>& parts);
// "C:\DIR\SUB": a drive and its directories as DOS writes them.
std::string DosText(int drive, const std::vector<std::string>& dirs);

// The directory view (dos_listing.cpp).
std::uint8_t Attributes(const HostEntry& e);
DosEntries Listing(Pc& pc, const std::string& hostDir, bool root);
// The DOS entry of one host name, and the entry of one DOS name, in a host
// directory.
std::optional<DosDirEntry> NameOf(Pc& pc, const std::string& hostDir, const std::string& hostName);
std::optional<DosDirEntry> Lookup(Pc& pc, const std::string& hostDir, const std::string& dosName);
// A listed entry with its read-only bit, or nothing when it has gone.
std::optional<DosDirEntry> Whole(Pc& pc, const std::string& hostDir, const DosDirEntry& entry);

// Paths (dos_paths.cpp).
bool Apply(DosPath& p, std::string_view part);
int Split(Pc& pc, std::string_view path, DosPath& dir, std::string& last);
std::string HostDir(const Pc& pc, const DosPath& p);
int Locate(Pc& pc, DosPath& p);

}  // namespace dosfs
