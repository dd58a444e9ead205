// The PNG beside the data file: the framebuffer encoded in memory and
// replaced whole through the file service, like every file the program keeps.
#include "print/graph_picture.h"

#include "core/context.h"
#include "platform/error_numbers.h"
#include "platform/screen/png_snapshot.h"
#include "print/print_graph.h"
#include "core/keys.h"
#include "ui/toolkit.h"

namespace vtx {

std::string GraphPictureName(const std::string& dataFileName) { return dataFileName + ".png"; }

ErrorNumber SaveGraphPicture(Context& ctx, const std::string& dataFileName) {
  std::string png;
  if (!EncodePng(ctx.graphics, png)) return kIllegalFunctionCall;
  return ctx.platform.files.ReplaceWhole(GraphPictureName(dataFileName), png).Error;
}

void PrintGraphWithPicture(Context& ctx, const std::string& dataFileName) {
  const ErrorNumber pictureError = SaveGraphPicture(ctx, dataFileName);
  PrintGraph(ctx);
  if (!pictureError) return;
  ErrorBeep(ctx);
  ShowMessage(ctx, "Error Writing File: " + GraphPictureName(dataFileName));
  SleepOrKey(ctx, 2);
  ClearMessageLine(ctx);
}

}  // namespace vtx
