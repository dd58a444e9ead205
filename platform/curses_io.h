// The program's own part of talking to ncurses, apart from the terminal
// object so that it can be driven on any ncurses screen (a test screen fed
// from a pipe as well as the real terminal): the input modes and extra key
// sequences, the PC key of what ncurses decoded, and one glyph put in a cell.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

struct screen;  // ncurses' SCREEN

namespace vtx {

// An ncurses screen of the given terminal type that reads its input from
// inputFd (-1: nothing) and writes nowhere, made the current screen: for
// tools that drive the program's ncurses code without a terminal (the fuzz
// targets). nullptr when the terminal type is not known.
screen* OpenDetachedCursesScreen(const char* term, int inputFd);

// The input modes of the program on the current ncurses screen: characters
// one by one, no echo, Return as CR, keypad sequences decoded, no waiting;
// Home and End recognised in each of the forms terminals send them.
void SetUpCursesInput();

// The next result of get_wch on the current screen (ch the character or key
// code), ERR only when ncurses holds no more input. A character that is not
// valid in the locale's encoding ends a get_wch with ERR too, though input
// after it may already sit in ncurses' own buffer, where poll() cannot see
// it: ncurses is asked again, and ERR stands only once it repeats.
int NextCursesInput(std::uint32_t& ch);

// The PC key of one result of get_wch (kind is its return value, ch the
// character or key code); nullopt for input the program has no key for.
// A resize is not a key: the terminal handles it before asking here.
std::optional<Key> PcKeyFromCurses(int kind, std::uint32_t ch);

// Puts one glyph in the cell at row, col (0-based) of the current ncurses
// screen with the given attributes and colour pair.
void PutCursesGlyph(int row, int col, char32_t glyph, unsigned attrs, short pair);

}  // namespace vtx
