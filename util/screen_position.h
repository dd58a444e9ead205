// A row and a column of the text screen (both counted from 1), each a type of
// its own: the toolkit takes them in a fixed order, and a row passed where a
// column belongs does not compile. A number becomes one only on purpose.
#pragma once

#include <compare>
#include <ostream>

namespace vtx {

template <class Axis>
class ScreenLine {
 public:
  constexpr ScreenLine() = default;
  constexpr explicit ScreenLine(int value) : value_(value) {}
  constexpr int Value() const { return value_; }

  // Moving along the axis keeps it; two lines of one axis are a distance apart.
  friend constexpr ScreenLine operator+(ScreenLine a, int n) { return ScreenLine(a.value_ + n); }
  friend constexpr ScreenLine operator-(ScreenLine a, int n) { return ScreenLine(a.value_ - n); }
  friend constexpr int operator-(ScreenLine a, ScreenLine b) { return a.value_ - b.value_; }
  constexpr ScreenLine& operator+=(int n) {
    value_ += n;
    return *this;
  }
  constexpr ScreenLine& operator-=(int n) {
    value_ -= n;
    return *this;
  }
  constexpr ScreenLine& operator++() {
    ++value_;
    return *this;
  }
  constexpr ScreenLine& operator--() {
    --value_;
    return *this;
  }
  friend constexpr auto operator<=>(ScreenLine, ScreenLine) = default;
  // A failed test says the number, not the bytes.
  friend void PrintTo(ScreenLine line, std::ostream* os) { *os << line.value_; }

 private:
  int value_ = 0;
};

struct RowAxis;
struct ColumnAxis;
using Row = ScreenLine<RowAxis>;
using Column = ScreenLine<ColumnAxis>;

}  // namespace vtx
