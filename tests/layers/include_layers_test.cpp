// The house's one rule of structure: every include runs down the layers, and
// no files include each other in a loop. Read from the sources themselves,
// so a change that reaches back up fails here and names the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace vtx {
namespace {

namespace fs = std::filesystem;

// Top to bottom. The link sits below the toolkit: it knows bytes, not
// screens. The records sit below the platform: a service may be handed a
// typed record (the live outlets take the live event).
const std::vector<std::vector<std::string>> kFloors = {
    {"app"}, {"logger"}, {"operate"}, {"data"}, {"print"}, {"graph"},
    {"ui"},  {"link"},   {"core"},    {"platform"}, {"records"}, {"util"},
};

// The programs beside vtx stand on the floor of records and the platform.
const std::map<std::string, std::set<std::string>> kBeside = {
    {"sim", {"records", "platform", "util"}},
    {"export", {"records", "platform", "util"}},
    {"report", {"records", "platform", "util"}},
};
// Files of those programs that draw a screen of vtx's own: vtx-export --png
// keeps the picture of the stored graph screen that vtx shows and prints, so
// it runs that screen on a headless platform.
const std::set<std::string> kDrawsVtxScreens = {"export/export_run.cpp"};

struct Include {
  std::string File;  // relative to the source root
  int Line;
  std::string Target;  // "folder/file.h"
};
[[maybe_unused]] void PrintTo(const Include& i, std::ostream* os) { *os << i.File << ":" << i.Line << " includes " << i.Target; }

std::vector<Include> IncludesOf(const fs::path& root, const std::string& folder) {
  std::vector<Include> found;
  const fs::path dir = root / folder;
  if (!fs::exists(dir)) return found;
  static const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+/[^"]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, include))
        found.push_back({fs::relative(entry.path(), root).string(), line, m[1].str()});
    }
  }
  return found;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.find('/')); }

int FloorOf(const std::string& folder) {
  for (std::size_t i = 0; i < kFloors.size(); ++i)
    for (const auto& f : kFloors[i])
      if (f == folder) return static_cast<int>(i);
  return -1;
}

const fs::path kRoot = VTX_SOURCE_DIR;

TEST(IncludeLayers, EveryIncludeRunsDownTheFloors) {
  std::vector<std::string> upward;
  for (const auto& floor : kFloors)
    for (const auto& folder : floor)
      for (const Include& i : IncludesOf(kRoot, folder)) {
        const std::string target = FolderOf(i.Target);
        const int from = FloorOf(folder), to = FloorOf(target);
        if (to < 0 || target == folder) continue;
        if (to <= from) upward.push_back(i.File + ":" + std::to_string(i.Line) + " includes " + i.Target);
      }
  EXPECT_EQ(upward, std::vector<std::string>{});
}

TEST(IncludeLayers, TheProgramsBesideStandOnTheRecordsAndThePlatform) {
  std::vector<std::string> outside;
  for (const auto& [folder, allowed] : kBeside)
    for (const Include& i : IncludesOf(kRoot, folder)) {
      const std::string target = FolderOf(i.Target);
      if (target != folder && !allowed.count(target) && !kDrawsVtxScreens.count(i.File))
        outside.push_back(i.File + ":" + std::to_string(i.Line) + " includes " + i.Target);
    }
  EXPECT_EQ(outside, std::vector<std::string>{});
}

TEST(IncludeLayers, NoFilesIncludeEachOtherInALoop) {
  std::map<std::string, std::vector<std::string>> graph;
  for (const auto& floor : kFloors)
    for (const auto& folder : floor)
      for (const Include& i : IncludesOf(kRoot, folder)) graph[i.File].push_back(i.Target);
  // Each file's own header stands for the file: a .cpp and its .h are one room.
  auto room = [](std::string path) {
    if (path.size() > 4 && path.substr(path.size() - 4) == ".cpp") path = path.substr(0, path.size() - 4) + ".h";
    return path;
  };
  std::map<std::string, std::set<std::string>> rooms;
  for (const auto& [file, targets] : graph)
    for (const auto& t : targets)
      if (room(file) != room(t)) rooms[room(file)].insert(room(t));
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path, loops;
  std::function<void(const std::string&)> visit = [&](const std::string& r) {
    state[r] = 1;
    path.push_back(r);
    for (const auto& next : rooms[r]) {
      if (state[next] == 1) {
        std::string loop;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) loop += *it + " -> ";
        loops.push_back(loop + next);
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[r] = 2;
  };
  for (const auto& [r, _] : rooms)
    if (state[r] == 0) visit(r);
  EXPECT_EQ(loops, std::vector<std::string>{});
}

}  // namespace
}  // namespace vtx
