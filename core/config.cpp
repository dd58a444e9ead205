#include "core/config.h"

#include <cstring>

#include "core/context.h"
#include "core/error_handler.h"
#include "util/file_primitives.h"

namespace vtx {

namespace {

void PutWord(std::array<std::uint8_t, kConfigSize>& b, int at, std::uint16_t w) {
  b[at] = static_cast<std::uint8_t>(w & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(w >> 8);
}

std::uint16_t GetWord(const std::array<std::uint8_t, kConfigSize>& b, int at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::array<std::uint8_t, kConfigSize> ConfigRecord::ToBytes() const {
  std::array<std::uint8_t, kConfigSize> b{};
  PutWord(b, 0, static_cast<std::uint16_t>(FormatNumber));
  PutWord(b, 2, Signature);
  std::memcpy(&b[4], Reserved.data(), Reserved.size());
  PutWord(b, 39, static_cast<std::uint16_t>(InstrumentType));
  b[41] = static_cast<std::uint8_t>(PortDigit);
  b[42] = static_cast<std::uint8_t>(PrinterType[0]);
  b[43] = static_cast<std::uint8_t>(PrinterType[1]);
  PutWord(b, 44, static_cast<std::uint16_t>(DoubleCheck));
  return b;
}

ConfigRecord ConfigRecord::FromBytes(const std::array<std::uint8_t, kConfigSize>& b) {
  ConfigRecord r;
  r.FormatNumber = static_cast<std::int16_t>(GetWord(b, 0));
  r.Signature = GetWord(b, 2);
  std::memcpy(r.Reserved.data(), &b[4], r.Reserved.size());
  r.InstrumentType = static_cast<std::int16_t>(GetWord(b, 39));
  r.PortDigit = static_cast<char>(b[41]);
  r.PrinterType = {static_cast<char>(b[42]), static_cast<char>(b[43])};
  r.DoubleCheck = static_cast<std::int16_t>(GetWord(b, 44));
  return r;
}

void LoadConfig(Context& ctx) {
  ctx.config = ConfigRecord{};
  Files& files = ctx.platform.files;
  const std::string name = FindFileName(files, kConfigFileName);
  if (name.empty()) return;
  // A file that cannot be read, or is too short to hold the whole record, is
  // not one of ours: its missing fields would give a port and a printer that
  // do not exist.
  std::string content;
  if (files.ReadWhole(name, content, kConfigSize) != 0) return;
  if (content.size() < static_cast<std::size_t>(kConfigSize)) return;
  std::array<std::uint8_t, kConfigSize> bytes{};
  std::memcpy(bytes.data(), content.data(), bytes.size());
  ConfigRecord read = ConfigRecord::FromBytes(bytes);
  if (read.FormatNumber == 1 && read.Signature == 0x55AA) ctx.config = read;
}

void SaveConfig(Context& ctx) {
  auto bytes = ctx.config.ToBytes();
  Files& files = ctx.platform.files;
  Guarded(ctx, [&] {
    std::string content(bytes.begin(), bytes.end());
    // The file the configuration was read from is the one replaced, so a
    // folder never holds two of them; a new one is CONFIG.DAT.
    std::string name = FindFileName(files, kConfigFileName);
    if (name.empty()) name = kConfigFileName;
    // The bytes a longer file has past the record are kept. A name that is
    // there but cannot be read (a directory, a FIFO) fails here, before
    // anything is written.
    std::string previous;
    int err = files.ReadWhole(name, previous);
    if (err != 0 && err != kFileNotFound) return err;
    if (previous.size() > static_cast<std::size_t>(kConfigSize)) content += previous.substr(kConfigSize);
    return files.ReplaceWhole(name, content).Error;
  });
}

}  // namespace vtx
