/*
 * Asks for a base name in a small box and loops until one stands or the user gives up. Each pass
 * edits the same field, cuts it at the first point, trims it and looks for a .001 file of that
 * name. ENTER with a name that stands returns it; ESC leaves from any pass.
 */
#include "data/file_name_entry.h"

#include <cctype>

#include "core/config.h"
#include "core/context.h"
#include "ui/background_screen.h"
#include "core/keys.h"
#include "ui/text_screen.h"
#include "ui/toolkit.h"
#include "platform/files/file_primitives.h"

namespace vtx {

namespace {

const std::string kFileNameHint = kEnterSymbol + "= Continue | <ESC>= Cancel";

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Writes cancelled on ESC alone, so the caller sets it to false before the call.
std::string AskFileName(Context& ctx, bool& cancelled) {
  ColorKeeper colors(ctx);
  SetColors(ctx, LineColors);
  DrawWindow(ctx, Column(17), Row(10), 47, 3, WorkAreaColors, "");
  ShowMessage(ctx, kFileNameHint);
  PrintAt(ctx, Row(11), Column(18), "Enter a Filename (8 characters max): ");
  std::string field(8, ' ');
  Locate(ctx, Row(11), Column(55));
  for (;;) {
    const EditedField edited = EditField(ctx, field);
    field = edited.Text;
    const ExitKey exitKey = edited.Key;
    if (exitKey == ExitKey::Esc) {
      DrawBackgroundScreen(ctx);
      colors.Release();  // the colours stay as the bare background left them
      cancelled = true;
      return "";
    }
    std::string entry = field;
    // "AB.CD" becomes "AB" padded back to eight characters, and the field takes it over, so the
    // next edit starts from the cut name at full width.
    if (auto stop = entry.find('.'); stop != std::string::npos) {
      entry = entry.substr(0, stop);
      entry.resize(8, ' ');
      field = entry;
    }
    TrimText(entry);
    if (entry.empty()) {
      Locate(ctx, Row(11), Column(55));
      continue;
    }
    bool stands = true;
    // This test runs whatever key ended the edit; a refusal clears stands, which keeps even ENTER
    // in the loop.
    if (FileExists(ctx.platform.files, Upper(entry) + ".001")) {
      ErrorBeep(ctx);
      ShowMessage(ctx, "File Already Exists! Do You Wish to Overwrite File (Y/N)?");
      Key key = WaitKey(ctx);
      if (std::toupper(key.Char) != 'Y' || key.IsExtended()) {
        stands = false;
        ShowMessage(ctx, kFileNameHint);
      }
    }
    Locate(ctx, Row(11), Column(55));
    if (exitKey != ExitKey::Enter || !stands) continue;
    EraseBox(ctx, Column(17), Row(10), 47, 3);
    return Upper(entry);
  }
}

}  // namespace vtx
