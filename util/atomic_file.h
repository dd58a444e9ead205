// Durable file writes. A data file or CONFIG.DAT is replaced as a whole, so
// a crash or power cut mid-save leaves the old file intact; a log line is
// appended in one write and synced before the call returns.
#pragma once

#include <string>

namespace vtx {

// Writes bytes to a hidden temporary file beside name, syncs it, renames it
// over name and syncs the directory. Returns 0, or the errno of the step
// that failed (the temporary file is removed then and name is untouched);
// failedStep tells whether the file could not be created or not written.
// An existing file that may not be written is left alone (EACCES, Create).
enum class ReplaceStep { Create, Write };
int ReplaceFile(const std::string& name, const std::string& bytes, ReplaceStep* failedStep = nullptr);

// Appends line (with whatever line end it carries) in one write() call on a
// descriptor opened O_APPEND|O_CREAT, syncs and closes. Returns 0 or errno.
int AppendLineSynced(const std::string& name, const std::string& line);

}  // namespace vtx
