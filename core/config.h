// CONFIG.DAT read at start-up and replaced by the Configuration menu.
#pragma once

#include "records/config_record.h"

namespace vtx {

struct Context;

// Reads CONFIG.DAT, or keeps the defaults when it is missing or not ours.
void LoadConfig(Context& ctx);
// Replaces CONFIG.DAT with the record, keeping any bytes the file has past 46.
void SaveConfig(Context& ctx);

}  // namespace vtx
