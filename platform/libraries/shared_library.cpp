/*
 * Opens a library and fills the caller's table of function pointers, once per object. A failure is
 * final, as call_once does not run Open again after it returns. Slots are stored one by one, so
 * after a missing function some may hold addresses: use the table only when Load gives true.
 */
#include "platform/libraries/shared_library.h"

#include <dlfcn.h>

namespace vtx {

SharedLibrary::SharedLibrary(std::string soname, std::vector<Symbol> symbols)
    : soname_(std::move(soname)), symbols_(std::move(symbols)) {}

bool SharedLibrary::Load() {
  std::call_once(once_, [this] { Open(); });
  return loaded_;
}

void SharedLibrary::Open() {
  ++opens_;
  // RTLD_LOCAL: the library's names serve this table only, and never stand
  // in for another library's.
  void* handle = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    problem_ = soname_ + " cannot be loaded" + (why ? std::string(": ") + why : std::string());
    return;
  }
  for (const Symbol& symbol : symbols_) {
    dlerror();
    void* address = dlsym(handle, symbol.Name);
    if (!address) {
      problem_ = soname_ + " has no " + symbol.Name + " (too old a version?)";
      dlclose(handle);
      return;
    }
    symbol.Store(symbol.Slot, address);
  }
  loaded_ = true;
}

}  // namespace vtx
