// The DOS-style file primitives over the platform's file service: the 8.3
// name rules and wildcard match, a directory search with its own buffer, the
// existence test, and drive free space. Nothing here shows a message or
// stops the program; the search reports DOS error numbers (0 = success).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "util/date_codec.h"

namespace vtx {

namespace dos {
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int InvalidHandle = 6;
constexpr int InvalidAccess = 12;
constexpr int NoMoreFiles = 18;
constexpr int GeneralFailure = 31;
}  // namespace dos

// Attribute bits of a directory entry.
namespace attr {
constexpr std::uint8_t ReadOnly = 1;
constexpr std::uint8_t Hidden = 2;
constexpr std::uint8_t System = 4;
constexpr std::uint8_t VolumeLabel = 8;
constexpr std::uint8_t Directory = 16;
constexpr std::uint8_t Archive = 32;
}  // namespace attr

// The DOS number a directory search gives for one of the system's error
// numbers (platform/error_numbers), which the file service reports.
int DosSearchError(ErrorNumber errorNumber);

// A name the directory search lists: 1-8 characters, optionally "." and
// 1-3 more, of the characters a DOS name may hold.
bool IsDosName(std::string_view name);
// DOS wildcard match of an 8.3 name: base and extension are compared as
// fixed fields of 8 and 3 places; "*" fills the rest of its field with "?",
// "?" matches any character or none at the end of a field. Case-insensitive.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

struct FoundEntry {
  std::string Name;  // as stored, at most 12 characters
  std::uint32_t Size = 0;
  std::uint8_t Attribute = 0;
  std::uint16_t Date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
  std::uint16_t Time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 second / 2
};

struct SizeWords {
  std::uint16_t Low = 0;
  std::uint16_t High = 0;
  std::uint32_t Bytes() const { return (std::uint32_t{High} << 16) | Low; }
};

// A directory search in the current directory (or the directory the pattern
// names before its last "/"). The matches are taken when FindFirst runs, so
// other file work between the calls does not disturb the search.
//
// Names that differ only in case are one name, as they were in a DOS
// folder: a name without wildcards finds one entry, the one of exactly that
// name if there is one, else the first in name order of those that match it
// without regard to case. That entry's name is the one to open, so the file
// read is the file found.
class DirectorySearch {
 public:
  explicit DirectorySearch(Files& files) : files_(files) {}

  // 0 when an entry was found, -1 for an empty pattern, else the error
  // number (2 no match, 3 no such directory, 5 no access). Mask 0: regular
  // files only (read-only ones too); attr::Directory adds directories.
  // Hidden files (dot-files) are never listed.
  int FindFirst(const std::string& pattern, int attributeMask);
  // 0 when a further entry was found, 18 at the end.
  int FindNext();

  // Copies the name into the start of text (text's length is its capacity)
  // and returns its length; -1, copying nothing, when text is shorter than 12.
  int FoundName(std::string& text) const;
  SizeWords FoundSize() const;
  std::uint8_t FoundAttribute() const { return found_.Attribute; }
  CalendarDate FoundDate() const;  // month, day, 1980 + the year field
  ClockTime FoundTime() const;     // the second always even
  const FoundEntry& Found() const { return found_; }
  // The found name with the folder the pattern named, for opening it.
  std::string FoundPath() const { return folder_ + found_.Name; }

 private:
  Files& files_;
  std::string folder_;  // the pattern's text up to its last "/", or empty
  std::vector<FoundEntry> matches_;
  std::size_t next_ = 0;
  FoundEntry found_;  // left as it was by a failed search
};

// True when a directory search finds an ordinary file of that name (or
// matching that pattern): not a directory, not a hidden file.
bool FileExists(Files& files, const std::string& name);

// The name to open for a file the program knows by name (CONFIG.DAT,
// ALARM.LOG, a data file): the search's one entry for it, with the name's
// folder; empty when there is no such ordinary file or the folder cannot be
// searched.
std::string FindFileName(Files& files, const std::string& name);

// Free bytes of the drive the text's first character names (character code
// modulo 32; 0, as "@" or an empty text gives, is the current directory's
// file system), at most 4294967295; -1 when the query fails or the drive
// does not exist.
std::int64_t DriveFreeSpace(Files& files, const std::string& drive);

}  // namespace vtx
