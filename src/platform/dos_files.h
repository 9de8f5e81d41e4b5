// DOS as the program sees it: drives that are host directories mounted under
// letters, current drive and directories, directory search, canonical names,
// and file open, read and close. Every service answers with a DOS error
// number (0 when it succeeded), as the DOS calls do in AX with the carry set.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/host_files.h"

struct Pc;

inline constexpr std::uint8_t kAttrReadOnly = 0x01;
inline constexpr std::uint8_t kAttrHidden = 0x02;
inline constexpr std::uint8_t kAttrSystem = 0x04;
inline constexpr std::uint8_t kAttrDirectory = 0x10;
inline constexpr std::uint8_t kAttrArchive = 0x20;

inline constexpr int kDosOpenFiles = 15;  // FILES=20 less the five standard handles
// Longest current directory, drive included, so that every canonical name of
// an 8.3 name in it fits the 255 characters the callers hold.
inline constexpr std::size_t kMaxDirPath = 240;

struct DosDrive {
  bool mounted = false;
  bool cdrom = false;                 // answered by the CD-ROM letter query
  std::string hostRoot;               // absolute host path of the drive's root
  std::vector<std::string> dosDirs;   // current directory below the root: DOS names
  std::vector<std::string> hostDirs;  // the same directories: host names
};

struct DosDirEntry {
  std::string name;  // 8.3, upper case, code page 866
  std::uint8_t attr = 0;
  std::string hostName;
};

// A directory as DOS shows it, shared by the searches made in it: a few
// bytes an entry, since a directory may hold a hundred thousand of them.
struct DosListed {
  struct Entry {
    std::uint32_t host = 0;  // where its host name begins in hostNames
    std::uint16_t hostSize = 0;
    std::uint8_t attr = 0;
    std::uint8_t nameSize = 0;
    std::array<char, 12> name{};
  };
  // The host names, in a block the directory's aliases share.
  std::shared_ptr<const NameBlock> hostNames = std::make_shared<const NameBlock>();
  std::vector<Entry> entries;

  std::size_t size() const { return entries.size(); }
  std::string_view Name(std::size_t i) const { return {entries[i].name.data(), entries[i].nameSize}; }
  std::string_view HostName(std::size_t i) const { return hostNames->View({entries[i].host, entries[i].hostSize}); }
  std::uint8_t Attr(std::size_t i) const { return entries[i].attr; }
  DosDirEntry Get(std::size_t i) const { return {std::string(Name(i)), Attr(i), std::string(HostName(i))}; }
};
using DosEntries = std::shared_ptr<const DosListed>;

// What the disk transfer area keeps between find-first and find-next: the
// listing searched and where in it the search stands, not a copy of it.
struct DosSearch {
  DosEntries listing;
  std::string hostDir, mask;  // mask: its eleven characters, as MaskFcb gives them
  std::uint8_t attr = 0;
  std::size_t next = 0;
  DosDirEntry entry;  // the latest match
};

struct DosOpenFile {
  bool used = false;
  int hostHandle = -1;
};

// The latest directory listing, kept for a search that follows at once (the
// chooser searches one directory twice in a row).
struct DosListing {
  std::string hostDir;
  bool root = false;
  std::uint64_t stamp = 0, activity = 0, version = 0;
  DosEntries entries;
};

struct Dos {
  HostFileSystem* files = nullptr;  // the host's, given when the PC is made; none: no drives
  std::array<DosDrive, 26> drives;
  int currentDrive = 2;  // 0 = A
  std::map<std::string, DirNames> names;  // host directory -> its DOS names
  std::array<DosOpenFile, kDosOpenFiles> openFiles;
  std::string programFile;  // the program's own file, a DOS full path
  std::string programHostDir;  // the host directory that file lies in
  DosListing lastListing;
};

// How the front-ends set DOS up from the host options.
struct DosMount {
  char letter = 'C';
  std::string hostDir;
};
struct DosSetup {
  std::vector<DosMount> drives;  // added to C: = "/" (a mount of C: replaces it)
  std::string home;  // the program's own directory; empty: the executable's
  std::string cwd;   // the first current directory; empty: the host's working directory
};
// Mounts the drives and settles the program's own file and the first current
// directory. Returns the empty text, or one line naming a mount that failed
// (a home or first directory given but reachable through no drive: the
// texts below, which the caller may tell apart to name its option).
std::string MountDrives(Pc& pc, const DosSetup& setup);
inline constexpr std::string_view kHomeUnreachable = "the home directory lies on no mounted drive";
inline constexpr std::string_view kCwdUnreachable = "the current directory lies on no mounted drive";

// Drive queries; drive 1 = A (0 = the current drive).
int DosDriveMap(Pc& pc, int drive, std::uint8_t& al);       // 44h/0Eh
int DosRemoteQuery(Pc& pc, int drive, std::uint16_t& dx);   // 44h/09h
struct CdromLetters {
  std::uint16_t count = 0;  // BX
  std::uint16_t first = 0;  // CX, 0 = A
};
CdromLetters DosCdromQuery(Pc& pc);  // interrupt 2Fh, 1500h

int DosCurrentDrive(const Pc& pc);                 // 19h, 0 = A
int DosSelectDrive(Pc& pc, int drive);             // 0Eh, 0 = A; 15 when not mounted
int DosChDir(Pc& pc, std::string_view path);       // 3Bh
std::string DosCurrentDir(const Pc& pc, int drive);  // 47h, drive 0 = A; no drive, no leading "\"
// The run-time library's change of directory: a drive letter also selects
// that drive, and "X:" alone only selects it.
int ChangeDir(Pc& pc, std::string_view path);
// 60h: the canonical full name, "C:\DIR\FILE.EXT" in upper case.
int DosTrueName(Pc& pc, std::string_view name, std::string& out);
// The program's own file as a DOS full path, what the environment block
// names after its strings (the run-time's ParamStr(0)).
const std::string& DosProgramFile(const Pc& pc);
// The host directory of the program's own file, where its reports go: for
// the host's own care of that directory, not a DOS service.
const std::string& DosProgramHostDir(const Pc& pc);

// 4Eh/4Fh: 18 when nothing (more) matches, 3 when the directory is missing.
// A file's read-only bit costs the host a look at that one file, so it is
// reported by searches that ask for it (attr with 01h), as the program's
// file search does; other searches give files without it.
int DosFindFirst(Pc& pc, std::string_view pathMask, std::uint8_t attr, DosSearch& search);
int DosFindNext(Pc& pc, DosSearch& search);

// 3Dh/3Fh/3Eh. mode 0 read, 2 read and write.
int DosOpen(Pc& pc, std::string_view path, int mode, std::uint16_t& handle);
int DosRead(Pc& pc, std::uint16_t handle, std::span<std::uint8_t> into, std::size_t& got);
int DosClose(Pc& pc, std::uint16_t handle);

// 3Ch: creates a file, or empties the one of that name. A new file keeps the
// whole name it was given on the host (a long name is not cut to 8.3); a
// name that is no file name (empty, forbidden characters) gives 3.
int DosCreate(Pc& pc, std::string_view path, std::uint16_t& handle);
// 5Bh: the same, but 80 when a file of that name exists.
int DosCreateNew(Pc& pc, std::string_view path, std::uint16_t& handle);
// 40h: put is how many bytes went; fewer than asked means the disk is full.
int DosWrite(Pc& pc, std::uint16_t handle, std::span<const std::uint8_t> from, std::size_t& put);
// 56h: 5 when the new name exists already; both in one directory.
int DosRename(Pc& pc, std::string_view from, std::string_view to);
// 41h.
int DosDelete(Pc& pc, std::string_view path);
// Moves the file `from` over `to` in one step, replacing it, so that `to` is
// always either the old file or the new one. DOS itself has no such call;
// writing a file anew through a temporary one needs it. A read-only `to`
// refuses with 5.
int DosReplace(Pc& pc, std::string_view from, std::string_view to);
