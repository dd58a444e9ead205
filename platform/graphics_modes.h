/*
 * Declares the maker of a yes-or-no test for graphics modes.
 */
#pragma once
#include <functional>
#include "platform/graphics.h"
namespace vtx {
std::function<bool(GraphicsMode)> GraphicsModeFilter(const char* vtxAdapterEnv, bool displayCanShowGraphics);
}
