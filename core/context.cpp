/*
 * Binds a context and its event pump to one platform.
 */
#include "core/context.h"

namespace vtx {

Context::Context(Platform& p) : platform(p), pump(p) {}

}  // namespace vtx
