/*
 * Wires the test doubles into one Platform and builds the context on it. The simulated port runs
 * on the host's virtual clock and reports its next event back, so a wait that watches the serial
 * line stops when the instrument has something due.
 */
#include "tests/support/world.h"

#include <fstream>
#include <iterator>

#include "ui/alert_display.h"
#include "ui/text_screen.h"

namespace vtx::test {

World::World(SerialPort* serial, ToneOutput* tone)
    : instrument(InstrumentModel::MgM3_726, 1),
      port(
          instrument, [this] { return host.AbsoluteNow(); }, '2'),
      platform{host, host, host, host, tone ? *tone : host, serial ? *serial : port, files, shell, printer},
      ctx(platform) {
  AttachToolkit(ctx);
  host.AddWakeSource([this] { return port.NextEventTime(); });
}

int World::FindRow(const std::string& text) const {
  // Rows count from 1, which leaves 0 free for "not found"; the topmost match wins.
  for (int r = 1; r <= 25; ++r)
    if (Row(r).find(text) != std::string::npos) return r;
  return 0;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace vtx::test
