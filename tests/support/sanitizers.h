// Whether the programs and tests of this build run under AddressSanitizer
// (make sanitize): its shadow memory and its interceptors stand in for a
// program's own peak size and for the checked calls of a hardened build,
// so tests of those measure nothing there.
#pragma once

namespace vtx::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace vtx::test
