// The house's one rule of structure: every include runs down the layers, and
// no files include each other in a loop. Read from the sources themselves,
// so a change that reaches back up fails here and names the line. Inside
// the platform, each service keeps a room of its own, and what lies in a
// room is reached from outside it only through the room's face.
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
    {"app"}, {"logger"}, {"operate"}, {"data"},     {"print"},   {"graph"},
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

// platform/ itself holds the face of the whole platform: the services'
// interfaces (platform.h) and what every room and every layer above stands
// on. Anyone may include it; it includes no room, the rooms stand on it.
const std::set<std::string> kPlatformFiles = {"platform.h",     "error_numbers.h", "error_numbers.cpp",
                                              "display_grid.h", "event_pump.h",    "event_pump.cpp"};

// The rooms of the platform, each one service and its Linux implementation,
// and its face: the headers that say what the room offers. Anyone outside
// the room (a layer above, a program beside, another room) includes a room's
// file only when it is part of that face; the rest is the room's inside.
struct Room {
  std::string Folder;
  std::set<std::string> Face;
};
const std::vector<Room> kRooms = {
    // The terminal's modes, terminfo entry, renderer, key decoder, 24-row
    // fold, start-up question, signals and sixel images. The shell clears
    // the screen from the entry; the waiter watches the signals' pipe.
    {"platform/terminal", {"linux_terminal.h", "terminal_strings.h", "terminal_signals.h"}},
    // The text cells, the graphics framebuffer with its modes and glyphs,
    // and its PNG picture.
    {"platform/screen", {"cell_screen.h", "graphics.h", "graphics_modes.h", "png_snapshot.h"}},
    {"platform/files", {"linux_files.h", "file_primitives.h", "file_problem_text.h"}},
    {"platform/serial", {"linux_serial.h"}},
    {"platform/printer", {"linux_printer.h"}},
    {"platform/sound", {"linux_sound.h", "wav_recorder.h"}},
    // The stream, the MQTT client and the alarm command, each in its thread,
    // are the outlets' inside.
    {"platform/live", {"live_outlets.h", "linux_live_outlets.h"}},
    // The shell, commands started away from the terminal, and the signals
    // that end the program or that it ignores.
    {"platform/process",
     {"shell.h", "linux_shell.h", "session_command.h", "termination_signals.h", "broken_pipes.h", "file_size_limit.h"}},
    {"platform/clock", {"linux_clock.h", "linux_waiter.h", "demo_speed.h"}},
    {"platform/libraries", {"shared_library.h"}},
    {"platform/headless", {"headless_platform.h"}},
    // The GPS: what survey mode asks of it, and gpsd read on its own thread.
    {"platform/gps", {"gps_receiver.h", "linux_gps.h"}},
};

struct Include {
  std::string File;  // relative to the source root
  int Line;
  std::string Target;  // "folder/file.h"
};
[[maybe_unused]] void PrintTo(const Include& i, std::ostream* os) {
  *os << i.File << ":" << i.Line << " includes " << i.Target;
}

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

// Every loop of the graph, each as "a -> b -> a".
std::vector<std::string> LoopsIn(std::map<std::string, std::set<std::string>> graph) {
  std::map<std::string, int> state;  // 0 unseen, 1 on the path, 2 done
  std::vector<std::string> path, loops;
  std::function<void(const std::string&)> visit = [&](const std::string& r) {
    state[r] = 1;
    path.push_back(r);
    for (const auto& next : graph[r]) {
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
  for (const auto& [r, _] : graph)
    if (state[r] == 0) visit(r);
  return loops;
}

// Where in the platform a path lies: "platform" for platform/ itself,
// "platform/<room>" for a file in a room, "" outside the platform.
std::string PlaceOf(const std::string& path) {
  const std::string top = "platform/";
  if (path.compare(0, top.size(), top) != 0) return "";
  const std::size_t slash = path.find('/', top.size());
  return slash == std::string::npos ? "platform" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

const Room* FindRoom(const std::string& folder) {
  for (const Room& r : kRooms)
    if (r.Folder == folder) return &r;
  return nullptr;
}

// The includes that break the rooms' rule: a room's inside reached from
// outside the room, a folder of platform/ that is no room, a room included
// by platform/ itself.
std::vector<std::string> RoomViolations(const std::vector<Include>& includes) {
  std::vector<std::string> found;
  for (const Include& i : includes) {
    const std::string to = PlaceOf(i.Target), from = PlaceOf(i.File);
    if (to.empty() || to == "platform") continue;
    const std::string where = i.File + ":" + std::to_string(i.Line) + " includes " + i.Target;
    const Room* room = FindRoom(to);
    if (room == nullptr) found.push_back(where + " (" + to + " is no room)");
    else if (from == to) continue;
    else if (from == "platform") found.push_back(where + " (platform/ itself stands on no room)");
    else if (!room->Face.count(FileNameOf(i.Target))) found.push_back(where + " (not the face of " + to + ")");
  }
  return found;
}

// The rooms' includes of each other, as a graph of rooms.
std::map<std::string, std::set<std::string>> RoomGraph(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> graph;
  for (const Include& i : includes) {
    const std::string from = PlaceOf(i.File), to = PlaceOf(i.Target);
    if (from.empty() || to.empty() || from == to || from == "platform" || to == "platform") continue;
    graph[from].insert(to);
  }
  return graph;
}

// Every include of the house that the rooms' rule applies to: the floors'
// and the programs' beside (the tests, the fuzz targets and the tools reach
// into the rooms on purpose).
std::vector<Include> HouseIncludes() {
  std::vector<Include> all;
  for (const auto& floor : kFloors)
    for (const auto& folder : floor)
      for (const Include& i : IncludesOf(kRoot, folder)) all.push_back(i);
  for (const auto& [folder, _] : kBeside)
    for (const Include& i : IncludesOf(kRoot, folder)) all.push_back(i);
  return all;
}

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
  EXPECT_EQ(LoopsIn(rooms), std::vector<std::string>{});
}

TEST(IncludeLayers, ARoomIsReachedOnlyThroughItsFace) {
  EXPECT_EQ(RoomViolations(HouseIncludes()), std::vector<std::string>{});
}

TEST(IncludeLayers, NoRoomsIncludeEachOtherInALoop) {
  EXPECT_EQ(LoopsIn(RoomGraph(HouseIncludes())), std::vector<std::string>{});
}

// A file left in platform/ itself, a folder that is no room, or a face that
// names a file the room does not have: the table and the folders agree.
TEST(IncludeLayers, EveryPlatformFileLiesInItsPlace) {
  std::vector<std::string> misplaced;
  for (const auto& entry : fs::directory_iterator(kRoot / "platform")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
      if (FindRoom("platform/" + name) == nullptr) misplaced.push_back("platform/" + name + "/ is no room");
    } else if (const std::string ext = entry.path().extension().string();
               (ext == ".h" || ext == ".cpp") && !kPlatformFiles.count(name)) {
      misplaced.push_back("platform/" + name + " lies in no room");
    }
  }
  for (const std::string& name : kPlatformFiles)
    if (!fs::exists(kRoot / "platform" / name)) misplaced.push_back("platform/" + name + " is missing");
  for (const Room& room : kRooms)
    for (const std::string& name : room.Face)
      if (!fs::exists(kRoot / room.Folder / name)) misplaced.push_back(room.Folder + "/" + name + " (face) is missing");
  EXPECT_EQ(misplaced, std::vector<std::string>{});
}

// The rule itself, on includes made up for it.
struct RoomCase {
  const char* Name;
  std::vector<Include> Includes;
  std::vector<std::string> Violations;
  std::vector<std::string> Loops;
};
void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.Name; }

const RoomCase kRoomCases[] = {
    {"WithinTheRoom", {{"platform/live/mqtt_client.cpp", 3, "platform/live/mqtt_topics.h"}}, {}, {}},
    {"RoomThroughAnothersFace",
     {{"platform/process/linux_shell.cpp", 7, "platform/terminal/terminal_strings.h"}},
     {},
     {}},
    {"RoomIntoAnothersInside",
     {{"platform/process/linux_shell.cpp", 7, "platform/terminal/terminal_writer.h"}},
     {"platform/process/linux_shell.cpp:7 includes platform/terminal/terminal_writer.h (not the face of "
      "platform/terminal)"},
     {}},
    {"LayerAboveThroughTheFace", {{"operate/live_out.cpp", 4, "platform/live/live_outlets.h"}}, {}, {}},
    {"LayerAboveIntoTheInside",
     {{"operate/live_out.cpp", 4, "platform/live/mqtt_client.h"}},
     {"operate/live_out.cpp:4 includes platform/live/mqtt_client.h (not the face of platform/live)"},
     {}},
    {"ProgramBesideIntoTheInside",
     {{"export/export_run.cpp", 9, "platform/terminal/key_decoder.h"}},
     {"export/export_run.cpp:9 includes platform/terminal/key_decoder.h (not the face of platform/terminal)"},
     {}},
    {"AnyoneOnThePlatformsFace",
     {{"platform/sound/tone_thread.h", 2, "platform/platform.h"}, {"core/context.h", 5, "platform/event_pump.h"}},
     {},
     {}},
    {"PlatformItselfOnARoom",
     {{"platform/event_pump.cpp", 2, "platform/terminal/linux_terminal.h"}},
     {"platform/event_pump.cpp:2 includes platform/terminal/linux_terminal.h (platform/ itself stands on no room)"},
     {}},
    {"AFolderThatIsNoRoom",
     {{"app/main.cpp", 12, "platform/gadgets/gadget.h"}},
     {"app/main.cpp:12 includes platform/gadgets/gadget.h (platform/gadgets is no room)"},
     {}},
    {"RoomsInALoopThroughTheirFaces",
     {{"platform/terminal/linux_terminal.cpp", 3, "platform/screen/graphics.h"},
      {"platform/screen/graphics.cpp", 8, "platform/process/shell.h"},
      {"platform/process/linux_shell.cpp", 7, "platform/terminal/terminal_strings.h"}},
     {},
     {"platform/process -> platform/terminal -> platform/screen -> platform/process"}},
};

class RoomRule : public ::testing::TestWithParam<RoomCase> {};

TEST_P(RoomRule, FindsWhatBreaksIt) {
  const RoomCase& c = GetParam();
  EXPECT_EQ(RoomViolations(c.Includes), c.Violations);
  EXPECT_EQ(LoopsIn(RoomGraph(c.Includes)), c.Loops);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomRule, ::testing::ValuesIn(kRoomCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace vtx
