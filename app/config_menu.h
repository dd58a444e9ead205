// The Configuration menu: each item toggles one setting of the record;
// leaving the menu saves CONFIG.DAT when anything changed.
#pragma once

namespace vtx {

struct Context;

void ConfigMenu(Context& ctx);

}  // namespace vtx
