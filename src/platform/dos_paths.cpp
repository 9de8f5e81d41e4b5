// Drives, the current directory, canonical names, and DOS paths taken apart
// and found on the host.
#include "platform/dos_internal.h"
#include "platform/pc.h"

namespace dosfs {

std::string DosText(int drive, const std::vector<std::string>& dirs) {
  std::string out(1, static_cast<char>('A' + drive));
  out += ':';
  for (const auto& d : dirs) out += "\\" + d;
  return out;
}

// Applies one path component to p; false when it cannot be a directory name.
bool Apply(DosPath& p, std::string_view part) {
  if (part == ".") return true;
  if (part == "..") {
    if (p.dos.empty()) return false;
    p.dos.pop_back();
    p.host.pop_back();
    return true;
  }
  auto name = NormalizeDosName(part);
  if (!name) return false;
  p.dos.push_back(*name);
  p.host.emplace_back();
  return true;
}

// Takes a path apart into its directory (drive, directories) and its last
// component, which stays as it was given; "" when the path ends in "\" or is
// a bare drive.
int Split(Pc& pc, std::string_view path, DosPath& dir, std::string& last) {
  dir = DosPath{};
  dir.drive = pc.dos.currentDrive;
  if (path.size() >= 2 && path[1] == ':') {
    std::uint8_t letter = DosUpper(static_cast<std::uint8_t>(path[0]));
    if (letter < 'A' || letter > 'Z') return kDosPathNotFound;
    dir.drive = letter - 'A';
    path.remove_prefix(2);
  }
  const DosDrive& drive = pc.dos.drives[static_cast<std::size_t>(dir.drive)];
  if (!drive.mounted) return kDosPathNotFound;
  auto isSep = [](char c) { return c == '\\' || c == '/'; };
  if (!path.empty() && isSep(path.front())) {
    path.remove_prefix(1);
  } else {
    dir.dos = drive.dosDirs;
    dir.host = drive.hostDirs;
  }
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    std::size_t sep = 0;
    while (sep < path.size() && !isSep(path[sep])) ++sep;
    if (sep == 0) return kDosPathNotFound;  // two separators in a row
    parts.push_back(path.substr(0, sep));
    path.remove_prefix(sep);
    if (!path.empty()) {
      path.remove_prefix(1);
      if (path.empty()) parts.emplace_back();  // a trailing separator
    }
  }
  last.clear();
  if (!parts.empty()) {
    last = parts.back();
    parts.pop_back();
  }
  for (auto part : parts)
    if (!Apply(dir, part)) return kDosPathNotFound;
  return 0;
}

std::string HostDir(const Pc& pc, const DosPath& p) {
  return HostJoin(pc.dos.drives[static_cast<std::size_t>(p.drive)].hostRoot, p.host);
}

// Finds the host names of the directories not yet looked up; 3 when one of
// them is missing or no directory.
int Locate(Pc& pc, DosPath& p) {
  for (std::size_t i = 0; i < p.dos.size(); ++i) {
    if (!p.host[i].empty()) continue;
    DosPath parent{p.drive, {p.dos.begin(), p.dos.begin() + static_cast<std::ptrdiff_t>(i)},
                   {p.host.begin(), p.host.begin() + static_cast<std::ptrdiff_t>(i)}};
    auto e = Lookup(pc, HostDir(pc, parent), p.dos[i]);
    if (!e || !(e->attr & kAttrDirectory)) return kDosPathNotFound;
    p.host[i] = e->hostName;
  }
  return 0;
}

}  // namespace dosfs

using namespace dosfs;

namespace {
// The DOS drive and directories of a host directory, seen through the mounts
// (the mount with the longest root holds it).
std::optional<DosPath> HostToDos(Pc& pc, const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return std::nullopt;
  int best = -1;
  std::size_t bestLen = 0;
  for (int d = 0; d < 26; ++d) {
    const DosDrive& drive = pc.dos.drives[static_cast<std::size_t>(d)];
    if (!drive.mounted) continue;
    const std::string& root = drive.hostRoot;
    bool inside = hostPath == root ||
                  (hostPath.starts_with(root) && (root.back() == '/' || hostPath[root.size()] == '/'));
    if (inside && (best < 0 || root.size() > bestLen)) {
      best = d;
      bestLen = root.size();
    }
  }
  if (best < 0) return std::nullopt;
  DosPath p;
  p.drive = best;
  std::string_view rest = std::string_view(hostPath).substr(bestLen);
  while (!rest.empty()) {
    std::size_t start = rest.find_first_not_of('/');
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    std::string part(rest.substr(0, rest.find('/')));
    rest.remove_prefix(part.size());
    auto e = NameOf(pc, HostDir(pc, p), part);
    if (!e || !(e->attr & kAttrDirectory)) return std::nullopt;
    p.dos.push_back(e->name);
    p.host.push_back(part);
  }
  if (DosText(p.drive, p.dos).size() > kMaxDirPath) return std::nullopt;
  return p;
}

void SetCurrent(Pc& pc, const DosPath& p) {
  DosDrive& drive = pc.dos.drives[static_cast<std::size_t>(p.drive)];
  drive.dosDirs = p.dos;
  drive.hostDirs = p.host;
}

int FirstMounted(const Pc& pc) {
  for (int d = 2; d < 26; ++d)
    if (pc.dos.drives[static_cast<std::size_t>(d)].mounted) return d;
  for (int d = 0; d < 2; ++d)
    if (pc.dos.drives[static_cast<std::size_t>(d)].mounted) return d;
  return -1;
}
}  // namespace

std::string MountDrives(Pc& pc, const DosSetup& setup) {
  Dos& dos = pc.dos;
  dos.drives = {};
  dos.names.clear();
  dos.lastListing = {};
  if (!dos.files) return "no host file system";
  dos.drives[2].mounted = true;
  dos.drives[2].hostRoot = "/";
  for (const auto& m : setup.drives) {
    std::uint8_t letter = DosUpper(static_cast<std::uint8_t>(m.letter));
    if (letter < 'A' || letter > 'Z') return std::string("bad drive letter ") + m.letter;
    std::string root = dos.files->RealPath(m.hostDir);
    auto st = root.empty() ? std::nullopt : dos.files->Stat(root);
    if (!st || st->kind != HostKind::Directory)
      return std::string("drive ") + static_cast<char>(letter) + ": " + m.hostDir + " is not a directory";
    DosDrive& drive = dos.drives[letter - 'A'];
    drive = DosDrive{};
    drive.mounted = true;
    drive.hostRoot = root;
  }

  // The program's own file: the executable as the mounts show it, or a file
  // of that name in the home directory the host options give.
  std::string exe = dos.files->ExecutablePath();
  std::size_t slash = exe.find_last_of('/');
  std::string exeDir = slash == std::string::npos ? "" : slash == 0 ? "/" : exe.substr(0, slash);
  std::string exeName = slash == std::string::npos ? exe : exe.substr(slash + 1);
  std::string home = dos.files->RealPath(setup.home.empty() ? exeDir : setup.home);
  std::optional<DosPath> homeDir = HostToDos(pc, home);
  // A home or first directory asked for by name must be one the program can
  // reach, or the chooser could never go back to it.
  if (!setup.home.empty() && !homeDir) return std::string(kHomeUnreachable);
  std::string ownName = "VELMOR.EXE";
  if (homeDir) {
    // No name (a host that cannot say where the program lies) is no file:
    // asking after it would only list the home directory for nothing.
    if (auto e = exeName.empty() ? std::nullopt : NameOf(pc, home, exeName); e && !(e->attr & kAttrDirectory))
      ownName = e->name;
    dos.programHostDir = home;
  } else {
    // Not reachable through any mount: the root of the first drive stands in,
    // so that going home always has somewhere to go.
    int d = FirstMounted(pc);
    homeDir = DosPath{d, {}, {}};
    if (d >= 0) dos.programHostDir = dos.drives[static_cast<std::size_t>(d)].hostRoot;
  }
  dos.programFile = DosText(homeDir->drive, homeDir->dos) + "\\" + ownName;

  std::string cwd = dos.files->RealPath(setup.cwd.empty() ? dos.files->WorkingDir() : setup.cwd);
  std::optional<DosPath> first = HostToDos(pc, cwd);
  if (!setup.cwd.empty() && !first) return std::string(kCwdUnreachable);
  if (!first) first = homeDir;
  dos.currentDrive = first->drive;
  SetCurrent(pc, *first);
  return {};
}

int DosDriveMap(Pc& pc, int drive, std::uint8_t& al) {
  int d = drive == 0 ? pc.dos.currentDrive : drive - 1;
  if (d < 0 || d >= 26 || !pc.dos.drives[static_cast<std::size_t>(d)].mounted) {
    al = 15;
    return kDosInvalidDrive;
  }
  // A mounted directory is a device of its own, known by its own letter.
  al = static_cast<std::uint8_t>(d + 1);
  return 0;
}

int DosRemoteQuery(Pc& pc, int drive, std::uint16_t& dx) {
  int d = drive == 0 ? pc.dos.currentDrive : drive - 1;
  if (d < 0 || d >= 26 || !pc.dos.drives[static_cast<std::size_t>(d)].mounted) return kDosInvalidDrive;
  dx = 0x1000;  // bit 12: the drive lies on another machine, as a host directory does
  return 0;
}

CdromLetters DosCdromQuery(Pc& pc) {
  CdromLetters out;
  for (int d = 0; d < 26; ++d) {
    const DosDrive& drive = pc.dos.drives[static_cast<std::size_t>(d)];
    if (!drive.mounted || !drive.cdrom) continue;
    if (out.count == 0) out.first = static_cast<std::uint16_t>(d);
    ++out.count;
  }
  return out;
}

int DosCurrentDrive(const Pc& pc) { return pc.dos.currentDrive; }

int DosSelectDrive(Pc& pc, int drive) {
  if (drive < 0 || drive >= 26 || !pc.dos.drives[static_cast<std::size_t>(drive)].mounted) return kDosInvalidDrive;
  pc.dos.currentDrive = drive;
  return 0;
}

int DosChDir(Pc& pc, std::string_view path) {
  DosPath p;
  std::string last;
  if (int err = Split(pc, path, p, last)) return err;
  if (path.empty() || !Apply(p, last.empty() ? "." : last)) return kDosPathNotFound;
  if (int err = Locate(pc, p)) return err;
  if (DosText(p.drive, p.dos).size() > kMaxDirPath) return kDosPathNotFound;
  SetCurrent(pc, p);
  return 0;
}

std::string DosCurrentDir(const Pc& pc, int drive) {
  std::string out;
  for (const auto& d : pc.dos.drives[static_cast<std::size_t>(drive)].dosDirs) out += (out.empty() ? "" : "\\") + d;
  return out;
}

int ChangeDir(Pc& pc, std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') {
    std::uint8_t letter = DosUpper(static_cast<std::uint8_t>(path[0]));
    if (letter < 'A' || letter > 'Z') return kDosInvalidDrive;
    if (int err = DosSelectDrive(pc, letter - 'A')) return err;
    if (path.size() == 2) return 0;
  }
  return DosChDir(pc, path);
}

int DosTrueName(Pc& pc, std::string_view name, std::string& out) {
  out.clear();
  DosPath p;
  std::string last;
  if (name.empty()) return kDosPathNotFound;
  if (int err = Split(pc, name, p, last)) return err;
  std::string text;
  if (last.empty() || last == "." || last == "..") {
    if (!Apply(p, last.empty() ? "." : last)) return kDosPathNotFound;
    text = DosText(p.drive, p.dos);
    if (p.dos.empty()) text += "\\";
  } else {
    auto n = NormalizeDosName(last, true);
    if (!n) return kDosFileNotFound;
    text = DosText(p.drive, p.dos) + "\\" + *n;
  }
  if (text.size() > 254) return kDosPathNotFound;
  out = text;
  return 0;
}

const std::string& DosProgramFile(const Pc& pc) { return pc.dos.programFile; }

const std::string& DosProgramHostDir(const Pc& pc) { return pc.dos.programHostDir; }
