/*
 * Copies a terminfo entry into plain strings, numbers and flags, so that callers need not touch
 * the library's current terminal. LoadTerminalStrings makes the entry current, reads each
 * capability from it, then frees it and puts the previous terminal back. The strings keep their
 * parameter codes; Expand fills those in later, once for each use.
 */
#include "platform/terminal/terminal_strings.h"

#include <term.h>
#include <unistd.h>

#undef Home  // term.h names its capabilities as macros
#undef Rep

namespace vtx {

namespace {

// Padding is a delay for hardware terminals that need one ("$<5>" or
// "$<2*/>"); the program's terminals do not, and it is never sent.
std::string WithoutPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = p + 2;
      while (*end != '\0' && *end != '>') ++end;
      // p is left on the '>' and the loop's ++p steps past it, so "ab$<5>c" gives "abc". A "$<"
      // that is never closed is copied as it stands.
      if (*end == '>') {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string StringOf(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // tigetstr gives null for a capability the entry lacks and -1 for a name that is no string
  // capability; both become "".
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return WithoutPadding(value);
}

}  // namespace

std::optional<TerminalStrings> LoadTerminalStrings(const std::string& term) {
  if (term.empty()) return std::nullopt;
  TERMINAL* before = cur_term;
  // With somewhere to put the error, setupterm returns on failure; given a null pointer it would
  // print a message and exit the program.
  int err = 0;
  // The entry is read into a terminal record of its own, kept as the current
  // one only as long as it is read: nothing is sent, no descriptor is kept.
  if (setupterm(term.c_str(), -1, &err) != 0) {
    set_curterm(before);
    return std::nullopt;
  }
  TerminalStrings s;
  s.Name = term;
  s.Cup = StringOf("cup");
  s.Hpa = StringOf("hpa");
  s.Vpa = StringOf("vpa");
  s.Cuf = StringOf("cuf");
  s.Cub = StringOf("cub");
  s.Cud = StringOf("cud");
  s.Cuu = StringOf("cuu");
  s.Cuf1 = StringOf("cuf1");
  s.Cub1 = StringOf("cub1");
  s.Cud1 = StringOf("cud1");
  s.Cuu1 = StringOf("cuu1");
  s.Cr = StringOf("cr");
  s.Home = StringOf("home");
  s.Csr = StringOf("csr");
  s.Ind = StringOf("ind");
  s.Ri = StringOf("ri");
  s.Indn = StringOf("indn");
  s.Rin = StringOf("rin");
  s.El = StringOf("el");
  s.Ed = StringOf("ed");
  s.Clear = StringOf("clear");
  s.Ech = StringOf("ech");
  s.Rep = StringOf("rep");
  s.Sgr0 = StringOf("sgr0");
  s.Setaf = StringOf("setaf");
  s.Setab = StringOf("setab");
  s.Bold = StringOf("bold");
  s.Blink = StringOf("blink");
  s.Rev = StringOf("rev");
  s.Civis = StringOf("civis");
  s.Cnorm = StringOf("cnorm");
  s.Smcup = StringOf("smcup");
  s.Rmcup = StringOf("rmcup");
  s.Smkx = StringOf("smkx");
  s.Rmkx = StringOf("rmkx");
  s.Smam = StringOf("smam");
  s.Rmam = StringOf("rmam");
  const int colors = tigetnum(const_cast<char*>("colors"));
  // tigetnum gives a negative number when the entry has no value, which is stored as 0.
  s.Colors = colors > 0 ? colors : 0;
  const int pairs = tigetnum(const_cast<char*>("pairs"));
  s.Pairs = pairs > 0 ? pairs : 0;
  // tigetflag gives -1 for a name that is no flag, so the test is for > 0, not for nonzero.
  s.Am = tigetflag(const_cast<char*>("am")) > 0;
  s.Xenl = tigetflag(const_cast<char*>("xenl")) > 0;
  s.Bce = tigetflag(const_cast<char*>("bce")) > 0;
  TerminalKeyStrings& k = s.Keys;
  k.Up = StringOf("kcuu1");
  k.Down = StringOf("kcud1");
  k.Left = StringOf("kcub1");
  k.Right = StringOf("kcuf1");
  k.Home = StringOf("khome");
  k.End = StringOf("kend");
  k.PageUp = StringOf("kpp");
  k.PageDown = StringOf("knp");
  k.Insert = StringOf("kich1");
  k.Delete = StringOf("kdch1");
  k.Backspace = StringOf("kbs");
  k.Enter = StringOf("kent");
  // F[0] takes kf1 and F[9] takes kf10.
  for (int f = 0; f < 10; ++f) k.F[f] = StringOf(("kf" + std::to_string(f + 1)).c_str());
  // By now s holds copies of all the strings, so none of them points into the record being freed.
  // It has to go while cur_term still names it, before the earlier one is put back.
  del_curterm(cur_term);
  set_curterm(before);
  return s;
}

std::string Expand(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  // The result lies in a buffer of the library that a later call may overwrite, hence the copy.
  // With "\033[%i%p1%d;%p2%dH", 4 and 9 give "\033[5;10H", as %i counts both from 1.
  const char* out = tiparm(capability.c_str(), first, second);
  return out != nullptr ? std::string(out) : std::string();
}

}  // namespace vtx
