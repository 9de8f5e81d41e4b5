// A record's scale kept in the user's cache directory, so that a long
// record is weighed once and not at every opening. An entry is found by the
// identity of the record's files (each one's device, inode, size and time
// of change, and a hash of the record's header), never by a path, and holds
// only the record's own file name beside its figures: never a patient's
// data. The cache is $XDG_CACHE_HOME/velmor, else ~/.cache/velmor, and
// never lies beside a record. A cache that cannot be read or written costs
// only the weighing.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "formats/ecg_record.h"
#include "strips/scale_choice.h"

// The directory the entries go to; empty when the environment names none.
std::string ScaleCacheDirectory();

// The record at path (as opened, its signals as read) by the identity of
// its files: empty when they cannot all be found.
std::string RecordIdentity(const std::string& path, const EcgRecord& record);

// The scale the cache holds for that identity, if any.
std::optional<ScaleChoice> CachedScale(const std::string& dir, const std::string& identity);
// Keeps a scale for that identity under the record's own file name; false
// when it cannot be written (nothing else is lost).
bool KeepScale(const std::string& dir, const std::string& identity, const std::string& fileName,
               const ScaleChoice& choice);

// The record's scale (ChooseRecordScale), from the cache where it holds one
// for these very files, else weighed, copies of the record opened from path
// for a long one, and kept there. False with a reason when the record cannot
// be read, naming path (a sample that cannot be read is said of no file).
bool RecordScale(const std::string& path, const EcgRecord& record, ScaleChoice& out, std::string& error,
                 const std::function<void(double)>& progress = nullptr);
