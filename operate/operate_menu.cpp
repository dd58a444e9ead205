#include "operate/operate_menu.h"
namespace vtx {
void OperateMenu(Context&) {}
}  // namespace vtx
