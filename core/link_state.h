// The instrument link's shared record: everything the receive routine has
// collected since the last send emptied it. The context carries it; only
// link/ changes it.
#pragma once

#include <string>

namespace vtx {

struct LinkState {
  std::string ReceiveBuffer;
};

}  // namespace vtx
