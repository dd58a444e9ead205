/*
 * Edits a text in place, one key at a time, without ever changing its length. EditField takes its
 * position from the cursor, repaints the whole field after a change and reports the key that ended
 * the editing. InputBox puts a prompt and a frame around one such field and repeats the editing
 * until ENTER or ESC. The insert mode lives in the context, so it carries over between fields.
 */
#include "ui/field.h"

#include <algorithm>
#include <cstdint>

#include "core/context.h"
#include "ui/boxes.h"
#include "ui/colors.h"
#include "ui/current_colors.h"
#include "core/keys.h"
#include "ui/text_screen.h"

namespace vtx {

namespace {

// Among the signs refused are the double quote, comma, slash, colon, plus and asterisk, and so is
// every byte above the tilde.
bool IsAcceptedFieldChar(std::uint8_t c) {
  if (c == ' ' || c == '!' || (c >= '#' && c <= ')') || c == '-' || c == '.') return true;
  if ((c >= '0' && c <= '9') || c == '@' || (c >= 'A' && c <= 'Z')) return true;
  if (c == '^' || c == '_' || c == '`' || (c >= 'a' && c <= 'z')) return true;
  return c == '{' || c == '}' || c == '~';
}

// Every byte with a glyph of its own but the controls: ASCII from the blank
// to the tilde, and the upper half but its last byte, a second blank.
bool IsPrintableFieldChar(std::uint8_t c) { return (c >= ' ' && c < 127) || (c >= 128 && c < 255); }

}  // namespace

// The value's length is the field's width, so a caller pads it with blanks to make room, and the
// result comes back with its trailing blanks. An empty value takes no characters, but the ending
// keys still work.
EditedField EditField(Context& ctx, const std::string& value, FieldChars chars) {
  const Row row(ctx.text.CursorRow);
  const Column col(ctx.text.CursorCol);
  const int width = static_cast<int>(value.size());
  const std::string original = value;
  std::string v = value;
  ExitKey exit = ExitKey::Enter;
  ColorKeeper keep(ctx);
  SetColors(ctx, EditColors);
  auto show = [&] { PrintAt(ctx, row, col, v); };
  show();
  int pos = 1;
  for (;;) {
    // The position counts from 1, so position 1 is the field's first column.
    Locate(ctx, row, col + pos - 1);
    ShowCursor(ctx, true);
    Key key = WaitKey(ctx);
    if (!key.IsExtended()) {
      std::uint8_t c = key.Char;
      if (c == ascii::Enter) {
        exit = ExitKey::Enter;
        break;
      }
      if (c == ascii::Tab) {
        exit = ExitKey::Tab;
        break;
      }
      if (c == ascii::Esc) {
        exit = ExitKey::Esc;
        // The final print after the loop then shows the starting text again.
        v = original;
        break;
      }
      if (c == ascii::Backspace) {
        if (pos > 1) {
          // The blank added at the end keeps the width: in "ABC" at position 3 this leaves "AC "
          // and position 2.
          v.erase(static_cast<size_t>(pos - 2), 1);
          v += ' ';
          --pos;
          show();
        }
        continue;
      }
      const bool accepted = chars == FieldChars::Printable ? IsPrintableFieldChar(c) : IsAcceptedFieldChar(c);
      if (accepted && width > 0) {
        if (ctx.screen.InsertMode == 1) {
          // Inserting pushes the last character out: X at position 2 of "ABC" gives "AXB".
          v.insert(static_cast<size_t>(pos - 1), 1, static_cast<char>(c));
          v.resize(static_cast<size_t>(width));
        } else {
          v[static_cast<size_t>(pos - 1)] = static_cast<char>(c);
        }
        // At the right end the position stays on the last column, so further typing keeps changing
        // that one.
        pos = std::min(pos + 1, width);
        show();
      }
      continue;
    }
    switch (key.Scan) {
      // A break here would leave only the switch and go on editing, hence the jump.
      case scan::Up: exit = ExitKey::Up; goto done;
      case scan::Down: exit = ExitKey::Down; goto done;
      case scan::Left: pos = std::max(pos - 1, 1); break;
      case scan::Right: pos = std::min(pos + 1, std::max(width, 1)); break;
      case scan::Home: pos = 1; break;
      case scan::End: pos = std::max(width, 1); break;
      // Any value other than 1 counts as overwrite and turns to 1.
      case scan::Ins: ctx.screen.InsertMode = ctx.screen.InsertMode == 1 ? -1 : 1; break;
      case scan::Del:
        if (width > 0) {
          v.erase(static_cast<size_t>(pos - 1), 1);
          v += ' ';
          show();
        }
        break;
      default: break;
    }
  }
done:
  // These colours stay on the field's text only; the keeper restores the caller's on return.
  SetColors(ctx, ValueColors);
  PrintAt(ctx, row, col, v);
  ShowCursor(ctx, false);
  return EditedField{v, exit};
}

std::optional<std::string> InputBox(Context& ctx, Row& row, const std::string& value, const std::string& prompt) {
  SetColors(ctx, LineColors);
  if (row == Row(0)) row = Row(10);
  const int width = static_cast<int>(prompt.size() + value.size()) + 4;
  const Column left = CentredColumn(width);
  DrawWindow(ctx, left, row, width, 3, WorkAreaColors, "");
  ShowMessage(ctx, kInputBoxHint);
  PrintAt(ctx, row + 1, left + 2, prompt);
  const Column fieldCol = left + 2 + static_cast<int>(prompt.size());
  // TAB, up and down leave the box's one field for itself: it is edited
  // again until ENTER or ESC.
  EditedField edited{value, ExitKey::Tab};
  while (edited.Key != ExitKey::Enter && edited.Key != ExitKey::Esc) {
    // EditField reads its place from the cursor, so the cursor must be set before each pass.
    Locate(ctx, row + 1, fieldCol);
    edited = EditField(ctx, edited.Text);
  }
  EraseBox(ctx, left, row, width, 3);
  if (edited.Key == ExitKey::Esc) return std::nullopt;
  return edited.Text;
}

}  // namespace vtx
