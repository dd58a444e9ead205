// What the terminal named by TERM understands, read once from its terminfo
// entry: the strings for moves, the scroll region, erases, attributes and
// colours, the modes the full-screen program sets and gives back, and the
// strings its keys send. The renderer and the key decoder work from these
// alone; the terminfo library is reached only here.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace vtx {

struct TerminalKeyStrings {  // "" where the entry names none
  std::string Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, Backspace, Enter;
  std::array<std::string, 10> F;  // F1..F10
};

// Each string as the entry gives it, padding ($<..>) removed; "" where the
// entry has none. Parameterised strings are expanded with Expand.
struct TerminalStrings {
  std::string Name;  // the terminal type
  // Moves: absolute (cup: row, col from 0), to a column or row of the same
  // line or column, by n, and by one.
  std::string Cup, Hpa, Vpa, Cuf, Cub, Cud, Cuu;
  std::string Cuf1, Cub1, Cud1, Cuu1, Cr, Home;
  // The scroll region (csr: top, bottom rows from 0) and scrolling it up
  // (ind, indn) or down (ri, rin).
  std::string Csr, Ind, Ri, Indn, Rin;
  // Erasing: to the end of the line, to the end of the screen, the whole
  // screen, n characters; repeating a character (rep: char, n).
  std::string El, Ed, Clear, Ech, Rep;
  // Attributes and colours (setaf / setab: a colour number).
  std::string Sgr0, Setaf, Setab, Bold, Blink, Rev;
  // Modes: the cursor hidden / shown, the alternate screen, the keypad's
  // transmit mode, automatic margins.
  std::string Civis, Cnorm, Smcup, Rmcup, Smkx, Rmkx, Smam, Rmam;
  int Colors = 0;     // 0: none
  int Pairs = 0;      // colour pairs the entry claims at once
  bool Am = false;    // writing the last column wraps
  bool Xenl = false;  // ... only at the next character (the cursor waits in the margin)
  bool Bce = false;   // erases fill with the current background colour
  TerminalKeyStrings Keys;
};

// The strings of terminal type term, nullopt when the type is not known
// (no entry is found). Nothing is sent to any terminal.
std::optional<TerminalStrings> LoadTerminalStrings(const std::string& term);

// A parameterised string with its parameters put in (up to two numbers),
// "" for an empty string.
std::string Expand(const std::string& capability, int first = 0, int second = 0);

}  // namespace vtx
