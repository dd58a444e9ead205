#include "data/files_menu.h"
namespace vtx {
void FilesMenu(Context&) {}
}  // namespace vtx
