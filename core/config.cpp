#include "core/config.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/context.h"
#include "core/error_handler.h"
#include "util/atomic_file.h"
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

bool FileExists(const std::string& name) {
  DirectorySearch search;
  return search.FindFirst(name, 0) == 0;
}

void LoadConfig(Context& ctx) {
  ctx.config = ConfigRecord{};
  if (!FileExists(kConfigFileName)) return;
  std::ifstream in(kConfigFileName, std::ios::binary);
  std::array<std::uint8_t, kConfigSize> bytes{};
  // A file too short to hold the whole record is not one of ours: its
  // missing fields would give a port and a printer that do not exist.
  in.read(reinterpret_cast<char*>(bytes.data()), kConfigSize);
  if (in.gcount() < kConfigSize) return;
  ConfigRecord read = ConfigRecord::FromBytes(bytes);
  if (read.FormatNumber == 1 && read.Signature == 0x55AA) ctx.config = read;
}

void SaveConfig(Context& ctx) {
  auto bytes = ctx.config.ToBytes();
  Guarded(ctx, [&] {
    std::string content(bytes.begin(), bytes.end());
    std::ifstream old(kConfigFileName, std::ios::binary);
    if (old) {
      std::string previous((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
      if (previous.size() > static_cast<size_t>(kConfigSize)) content += previous.substr(kConfigSize);
    }
    return ErrorNumberFromErrno(ReplaceFile(kConfigFileName, content));
  });
}

}  // namespace vtx
