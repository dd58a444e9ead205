// The field editor: a fixed-width text edited in place (insert or
// overwrite, Ins toggles, the mode kept from one field to the next), and
// the input box, a prompt with one field.
#pragma once

#include <optional>
#include <string>

#include "ui/message_lines.h"
#include "util/screen_position.h"

namespace vtx {

struct Context;

// The message line under an input box.
inline const std::string kInputBoxHint = kEnterSymbol + "= Continue | <ESC> = Cancel";

// The key that ended a field's editing.
enum class ExitKey { Enter, Tab, Esc, Up, Down };
// The text a field's editing left, and the key that ended it (after ESC the
// text it started with).
struct EditedField {
  std::string Text;
  ExitKey Key;
};
// The characters a field takes: the toolkit's own set (letters, digits and
// a few signs, as names and numbers want), or every printable character of
// the code page, for a text such as a place's name.
enum class FieldChars { Standard, Printable };
// Edits value in place at the cursor, as wide as value.
EditedField EditField(Context& ctx, const std::string& value, FieldChars chars = FieldChars::Standard);
// The edited value, or nothing when the user cancelled with ESC.
std::optional<std::string> InputBox(Context& ctx, Row& row, const std::string& value, const std::string& prompt);

}  // namespace vtx
