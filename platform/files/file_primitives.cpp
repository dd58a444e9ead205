/*
 * Runs DOS-style searches on top of a Files service. FindFirst lists one folder, keeps the names
 * that fit 8.3 and the pattern, packs their status into entries and sorts these into matches_.
 * FindNext copies them one at a time into found_, which the Found accessors decode, so a search
 * must have returned 0 first. FileExists and FindFileName each run a private search.
 */
#include "platform/files/file_primitives.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/error_numbers.h"

namespace vtx {

int DosSearchError(ErrorNumber errorNumber) {
  switch (errorNumber.Value()) {
    case 0: return 0;
    case kFileNotFound.Value(): return dos::FileNotFound;
    case kPathNotFound.Value():
    case kBadFileName.Value(): return dos::PathNotFound;
    case kTooManyFiles.Value(): return dos::TooManyOpenFiles;
    case kPermissionDenied.Value():
    case kPathFileAccessError.Value():
    case kFileAlreadyExists.Value():
    case kDeviceUnavailable.Value(): return dos::AccessDenied;
    case kBadFileNumber.Value(): return dos::InvalidHandle;
    default: return dos::GeneralFailure;
  }
}

namespace {

bool IsDosNameChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

// The 8 + 3 places of a pattern or name; "*" fills its field with "?",
// unused places are blanks.
std::string FixedFields(std::string_view text) {
  std::string fields(11, ' ');
  std::size_t dot = text.find('.');
  std::string_view parts[2] = {text.substr(0, dot),
                               dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1)};
  const std::size_t start[2] = {0, 8}, width[2] = {8, 3};
  for (int f = 0; f < 2; ++f)
    for (std::size_t i = 0; i < width[f] && i < parts[f].size(); ++i) {
      if (parts[f][i] == '*') {
        std::fill(fields.begin() + static_cast<long>(start[f] + i),
                  fields.begin() + static_cast<long>(start[f] + width[f]), '?');
        break;
      }
      fields[start[f] + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(parts[f][i])));
    }
  return fields;
}

std::uint16_t EntryDateWord(const LocalTime& t) {
  // Seven bits hold the year, so it is kept within 1980 to 2107. 15 March 2024 gives 44 << 9 | 3
  // << 5 | 15 = 22639.
  int year = std::clamp(t.Year - 1980, 0, 127);
  return static_cast<std::uint16_t>((year << 9) | (t.Month << 5) | t.Day);
}

std::uint16_t EntryTimeWord(const LocalTime& t) {
  // A leap second of 60 counts as 59. Halving drops odd seconds: 13:45:37 packs as 13, 45 and 18,
  // and reads back as 13:45:36.
  int second = std::min(static_cast<int>(t.Second), 59);
  return static_cast<std::uint16_t>((t.Hour << 11) | (t.Minute << 5) | (second / 2));
}

}  // namespace

bool IsDosName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  // An empty base rejects dot-files, as well as "." and "..", which is how hidden files stay out
  // of a search.
  if (base.empty() || base.size() > 8) return false;
  if (!std::all_of(base.begin(), base.end(), IsDosNameChar)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  // A second dot lands in the extension and fails there, since a dot is not a name character.
  return !ext.empty() && ext.size() <= 3 && std::all_of(ext.begin(), ext.end(), IsDosNameChar);
}

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  std::string want = FixedFields(pattern), have = FixedFields(name);
  // A blank in the pattern matches just a blank, so "*" finds names without an extension and "*.*"
  // finds those with one as well.
  for (std::size_t i = 0; i < want.size(); ++i)
    if (want[i] != '?' && want[i] != have[i]) return false;
  return true;
}

int DirectorySearch::FindFirst(const std::string& pattern, int attributeMask) {
  // Returns before anything is reset, so an earlier search can still be continued with FindNext.
  if (pattern.empty()) return -1;
  matches_.clear();
  next_ = 0;

  std::size_t slash = pattern.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : pattern.substr(0, slash));
  std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);

  std::vector<std::string> names;
  if (const ErrorNumber err = files_.ListDirectory(dir, names)) return DosSearchError(err);
  for (const std::string& name : names) {
    if (!IsDosName(name) || !MatchesDosPattern(namePattern, name)) continue;
    FileStatus st;
    if (files_.Stat(slash == std::string::npos ? name : dir + "/" + name, st)) continue;  // e.g. a dangling link
    FoundEntry entry;
    if (st.Type == FileStatus::Kind::Regular) {
      entry.Attribute = attr::Archive;
    } else if (st.Type == FileStatus::Kind::Directory && (attributeMask & attr::Directory)) {
      entry.Attribute = attr::Directory;
    } else {
      continue;  // devices, pipes, sockets, unasked-for directories
    }
    if (st.ReadOnly) entry.Attribute |= attr::ReadOnly;
    entry.Name = name;
    // Sizes of 4 GiB and up are capped, not wrapped to a small number.
    entry.Size = st.Size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.Size);
    LocalTime when = st.Modified;
    // The whole date is replaced because EntryDateWord clamps just the year: June 1975 would
    // otherwise turn into June 1980.
    if (when.Year < 1980) when = LocalTime{1980, 1, 1, 0, 0, 0};  // before the entry date's first day
    entry.Date = EntryDateWord(when);
    entry.Time = EntryTimeWord(when);
    matches_.push_back(std::move(entry));
  }
  // Directory order is arbitrary on Linux; name order keeps results stable.
  std::sort(matches_.begin(), matches_.end(), [](const FoundEntry& a, const FoundEntry& b) { return a.Name < b.Name; });
  if (matches_.empty()) return dos::FileNotFound;
  // A plain name is one file, whatever the case of the names beside it.
  if (namePattern.find_first_of("*?") == std::string::npos) {
    // With both "A.DAT" and "a.dat" present, sorting puts "A.DAT" first; asking for "a.dat" swaps
    // that entry to the front before the rest are cut off.
    auto exact =
        std::find_if(matches_.begin(), matches_.end(), [&](const FoundEntry& e) { return e.Name == namePattern; });
    if (exact != matches_.end()) std::iter_swap(matches_.begin(), exact);
    matches_.resize(1);
  }
  // Set after the last failure return, so FoundPath still pairs the previous folder with the
  // previous name when a search fails.
  folder_ = folder;
  return FindNext();
}

int DirectorySearch::FindNext() {
  if (next_ >= matches_.size()) return dos::NoMoreFiles;
  found_ = matches_[next_++];
  return 0;
}

int DirectorySearch::FoundName(std::string& text) const {
  // Twelve is the longest 8.3 name: 8, the dot and 3. The text keeps its length, and characters
  // past the name stay as they were.
  if (text.size() < 12) return -1;
  text.replace(0, found_.Name.size(), found_.Name);
  return static_cast<int>(found_.Name.size());
}

SizeWords DirectorySearch::FoundSize() const {
  return {static_cast<std::uint16_t>(found_.Size & 0xFFFF), static_cast<std::uint16_t>(found_.Size >> 16)};
}

CalendarDate DirectorySearch::FoundDate() const {
  return {(found_.Date >> 5) & 15, found_.Date & 31, 1980 + (found_.Date >> 9)};
}

ClockTime DirectorySearch::FoundTime() const {
  return {found_.Time >> 11, (found_.Time >> 5) & 63, (found_.Time & 31) * 2};
}

bool FileExists(Files& files, const std::string& name) {
  DirectorySearch search(files);
  return search.FindFirst(name, 0) == 0;
}

std::string FindFileName(Files& files, const std::string& name) {
  DirectorySearch search(files);
  return search.FindFirst(name, 0) == 0 ? search.FoundPath() : std::string();
}

std::int64_t DriveFreeSpace(Files& files, const std::string& drive) {
  // The remainder folds letter case: "A" (65) and "a" (97) both give 1.
  int number = drive.empty() ? 0 : static_cast<unsigned char>(drive[0]) % 32;
  if (number != 0) return -1;  // only the current drive exists here
  std::uint64_t bytes = 0;
  if (files.FreeSpace(".", bytes)) return -1;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFull));
}

}  // namespace vtx
