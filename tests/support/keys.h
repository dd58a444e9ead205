// The keys the scenario tests press, by name, in the PC form the program
// reads them.
#pragma once

#include "platform/platform.h"

namespace vtx::test::keys {

inline const Key kUp = Key::Extended(scan::Up), kDown = Key::Extended(scan::Down), kLeft = Key::Extended(scan::Left),
                 kRight = Key::Extended(scan::Right), kPgUp = Key::Extended(scan::PgUp),
                 kPgDn = Key::Extended(scan::PgDn), kHome = Key::Extended(scan::Home), kEnd = Key::Extended(scan::End),
                 kIns = Key::Extended(scan::Ins), kDel = Key::Extended(scan::Del);
inline const Key kEnter = Key::Ascii(ascii::Enter), kEsc = Key::Ascii(ascii::Esc), kTab = Key::Ascii(ascii::Tab),
                 kBs = Key::Ascii(ascii::Backspace);

}  // namespace vtx::test::keys
