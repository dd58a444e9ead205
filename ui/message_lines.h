// The two lines around the work area: the message line (row 25), which
// tells what the keys do now, and the alert line (row 1), where a failure
// stands over the title until it is restored. On a graphics screen both are
// its bottom text row, and a message stands half a second.
#pragma once

#include <string>

namespace vtx {

struct Context;

// The ENTER key's symbol in the hints, bytes 17, 196, 217 of code page 437.
// Inline, so that a hint built from it elsewhere is built after it.
inline const std::string kEnterSymbol = "\x11\xC4\xD9";

void ShowMessage(Context& ctx, const std::string& text);
void ClearMessageLine(Context& ctx);
void ShowAlert(Context& ctx, const std::string& text);
void RestoreTitleLine(Context& ctx);
// "Press Any Key To Continue" until a key comes.
void WaitForKey(Context& ctx);

}  // namespace vtx
