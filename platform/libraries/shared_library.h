// A shared library opened at its first use rather than at start: the
// program maps the sound, picture and broker libraries only when a tone,
// a picture or a broker asks for them. Each library is opened once; its
// functions are resolved then into a table of the caller's, all or none.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vtx {

class SharedLibrary {
 public:
  // A function to resolve, and the slot of the caller's table it goes to.
  struct Symbol {
    const char* Name;
    void* Slot;
    void (*Store)(void* slot, void* address);
  };

  // soname: the name to open ("libasound.so.2"); symbols: every function
  // the caller will call, none optional.
  SharedLibrary(std::string soname, std::vector<Symbol> symbols);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // The library stays mapped: its functions may still be running in a
  // thread, and it is opened once for the whole run in any case.
  ~SharedLibrary() = default;

  // Opens the library and resolves its functions the first time; later
  // calls, from any thread, give the first answer again without a new
  // attempt. True when every slot is filled.
  bool Load();
  // Why Load failed, naming the library (and the function it lacks).
  const std::string& Problem() const { return problem_; }
  const std::string& Name() const { return soname_; }
  // How many times the library was asked of the dynamic loader (0 or 1).
  int Opens() const { return opens_; }

 private:
  void Open();

  const std::string soname_;
  const std::vector<Symbol> symbols_;
  std::once_flag once_;
  bool loaded_ = false;
  int opens_ = 0;
  std::string problem_;
};

// A table entry: the function name and the slot of its pointer.
template <typename F>
SharedLibrary::Symbol LibraryFunction(const char* name, F*& slot) {
  return {name, &slot, [](void* s, void* address) { *static_cast<F**>(s) = reinterpret_cast<F*>(address); }};
}

// One library's users share this: its table of functions (a struct the
// user defines where the library's own types are known), made with the
// object and filled at the first Load.
template <typename Table>
class LibraryFunctions {
 public:
  using Functions = Table;
  LibraryFunctions(const LibraryFunctions&) = delete;
  LibraryFunctions& operator=(const LibraryFunctions&) = delete;

  // Loads it the first time; false (with the reason in Problem) when the
  // library or one of its functions is missing.
  bool Load() { return library_.Load(); }
  const std::string& Problem() const { return library_.Problem(); }
  int Opens() const { return library_.Opens(); }
  // The table, once Load has said true.
  const Functions& Call() const { return *functions_; }

 protected:
  // symbols(table): every entry of the table, made with LibraryFunction.
  template <typename Symbols>
  LibraryFunctions(const std::string& soname, Symbols symbols)
      : functions_(std::make_unique<Functions>()), library_(soname, symbols(*functions_)) {}
  ~LibraryFunctions() = default;

  std::unique_ptr<Functions> functions_;
  SharedLibrary library_;
};

}  // namespace vtx
