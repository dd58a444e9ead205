// A whole program on the test doubles: virtual host, the file service with
// its faults (passing through to the current directory), a fresh context,
// and the fixture of a temporary current directory that is removed
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/context.h"
#include "sim/instrument.h"
#include "sim/sim_serial_port.h"
#include "tests/support/temp_directory.h"
#include "tests/support/test_printer.h"
#include "tests/support/test_files.h"
#include "tests/support/test_shell.h"
#include "tests/support/virtual_host.h"

namespace vtx::test {


// The program with the simulated instrument on COM2 (the default port); its
// tones go to the host's record, or to tone when one is given.
struct World {
  explicit World(SerialPort* serial = nullptr, ToneOutput* tone = nullptr);
  VirtualHost host;
  SimInstrument instrument;
  SimSerialPort port;
  TestFiles files;
  TestShell shell{host};
  TestPrinter printer;
  Platform platform;
  Context ctx;

  // Screen text of a row (code-page-437 bytes), columns from..to.
  std::string Row(int row, int from = 1, int to = 80) const { return ctx.text.RowText(row, from, to); }
  std::uint8_t Attr(int row, int col) const { return ctx.text.At(row, col).Attr; }
  // Finds text on the screen; row 0 when it is not there.
  int FindRow(const std::string& text) const;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// A test with its own temporary current directory.
class ScenarioTest : public ::testing::Test {
 protected:
  static void WriteText(const std::string& name, const std::string& bytes) { WriteFileBytes(name, bytes); }
  static std::string ReadText(const std::string& name) { return ReadFileBytes(name); }

  TempDirectory dir_;
};

}  // namespace vtx::test
