#include "app/title_logo.h"

namespace vtx {

void DrawTitleLogo(Graphics& g, const std::string& adapter) {
  g.SetMode(adapter == "HGC" ? GraphicsMode::Hercules : adapter == "CGA" ? GraphicsMode::Cga : GraphicsMode::Ega);
  g.PrintText(12, 23, "D e l v a n e    I n s t r u m e n t");
  g.PrintText(14, 21, "Vantor Communications Interface Program");
  g.PrintText(15, 33, "V 1.36  6/22/99");
}

}  // namespace vtx
