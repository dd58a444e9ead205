// The fixture of the end-to-end tests: a fresh folder per test, the built
// program started in tmux there, and the steps most journeys begin with.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "records/data_record.h"
#include "tests/e2e/tmux_session.h"
#include "tests/support/temp_directory.h"
#include "util/date_codec.h"

namespace vtx::test {

// The set-up questions of a short sampling run and their answers: file RUN,
// a reading every minute, no summary interval, the hour's display, and the
// given alarm level.
inline std::vector<std::pair<std::string, std::string>> ShortRunAnswers(const std::string& alarmLevel) {
  return {{"Enter a Filename (8 characters max):", "RUN"},
          {"Enter Sample Interval (1-60) Min.:", "1"},
          {"Enter Summary Interval (0-60) min.:", "0"},
          {"Enter Display Period (Hour,Day,Week):", "HOUR"},
          {"Enter Alarm level (.000-.999) mg/m3:", alarmLevel}};
}

class E2eTest : public ::testing::Test {
 protected:
  void TearDown() override { session_.reset(); }

  const std::string& Dir() const { return dir_; }
  std::string PathOf(const std::string& name) const { return scratch_.PathOf(name); }
  static std::string Vtx() { return std::string(VTX_BINARY_DIR) + "/vtx"; }

  TmuxSession& Start(const std::vector<std::string>& env, int columns = 80, int rows = 25) {
    return StartCommand(Vtx(), env, columns, rows);
  }
  // The same with a command line of its own (the program with options, a script).
  TmuxSession& StartCommand(const std::string& command, const std::vector<std::string>& env, int columns = 80,
                            int rows = 25) {
    session_ = std::make_unique<TmuxSession>(dir_, command, env, columns, rows);
    return *session_;
  }
  TmuxSession& Session() { return *session_; }

  // True when the main menu box stands at columns 27-54, rows 10-16.
  static bool MainMenuShown(const ScreenLines& s) {
    return s.size() >= 16 && Columns(s[9], 27, 54) == "╔[Main]════════════════════╗" &&
           Columns(s[10], 27, 54) == "║ Operate Instrument       ║" &&
           Columns(s[15], 27, 54) == "╚══════════════════════════╝";
  }

  // True when the Operate menu box stands at columns 30-50 from row 10.
  static bool OperateMenuShown(const ScreenLines& s) {
    return s.size() >= 14 && Columns(s[9], 30, 50) == "╔[Operate Menu]═════╗" &&
           Columns(s[10], 32, 48) == "Start Auto Sample";
  }

  // ESC out of the Operate menu and quit; the exit status.
  int LeaveOperateMenuAndQuit() {
    if (!Session().WaitUntil(OperateMenuShown)) return -1;
    Session().Send("Escape");
    if (!Session().WaitUntil(MainMenuShown)) return -1;
    return QuitFromMainMenu();
  }

  // Ends the title screen with a key and waits for the main menu.
  ::testing::AssertionResult PassTitle() {
    if (!session_->WaitFor("Vantor Communications Interface Program"))
      return ::testing::AssertionFailure() << "no title\n" << Dump();
    session_->Send("x");
    if (!session_->WaitUntil(MainMenuShown)) return ::testing::AssertionFailure() << "no main menu\n" << Dump();
    return ::testing::AssertionSuccess();
  }

  // Answers each question of a short sampling run once its prompt shows.
  ::testing::AssertionResult AnswerRunQuestions(const std::string& alarmLevel) {
    for (const auto& [prompt, answer] : ShortRunAnswers(alarmLevel)) {
      if (!session_->WaitFor(prompt)) return ::testing::AssertionFailure() << prompt << "\n" << Dump();
      session_->Type(answer);
      session_->Send("Enter");
    }
    return ::testing::AssertionSuccess();
  }

  // Picks the menu item on the given line of the box (0 = the first).
  void Choose(int downs) {
    for (int i = 0; i < downs; ++i) session_->Send("Down");
    session_->Send("Enter");
  }

  // RUN.001 in the program's folder: the readings .01, .02 and .03 at 10:01,
  // 10:02 and 10:03 on 06/22/99.
  void WriteThreeReadings() {
    DataSet set(3);
    for (int n = 1; n <= 3; ++n)
      set.Records[static_cast<std::size_t>(n)] = RecordOf(Level(0.01 * n), {6, 22, 1999}, {10, n, 0});
    std::ofstream(Dir() + "/RUN.001", std::ios::binary) << EncodeRecords(set, 3);
  }

  // From the main menu: RUN.001 loaded and its table asked for, summary
  // interval 0 (the table is on its way when this returns).
  ::testing::AssertionResult AskForTheRunsTable() {
    TmuxSession& t = *session_;
    Choose(1);
    if (!t.WaitFor("Files Menu")) return ::testing::AssertionFailure() << "no Files menu\n" << Dump();
    Choose(0);  // Load File to Memory
    if (!t.WaitFor("RUN.001")) return ::testing::AssertionFailure() << "no RUN.001 to choose\n" << Dump();
    t.Send("Enter");
    if (!t.WaitFor("filename")) return ::testing::AssertionFailure() << "RUN.001 not loaded\n" << Dump();
    t.Send("Up");  // from "Display Graph Mode" to the table
    t.Send("Enter");
    if (!t.WaitFor("Summary Interval (0-60) min:")) return ::testing::AssertionFailure() << "no question\n" << Dump();
    t.Type("0");
    t.Send("Enter");
    return ::testing::AssertionSuccess();
  }

  // ESC, y from the main menu; the program's exit status or -1.
  int QuitFromMainMenu() {
    session_->Send("Escape");
    if (!session_->WaitFor("Quit (Y/N)?")) return -1;
    session_->Send("y");
    int status = -1;
    return session_->WaitForExit(status) ? status : -1;
  }

  // The terminal is as it was before the program: settings, cursor shown,
  // keypad modes and the alternate screen off.
  ::testing::AssertionResult TerminalGivenBack() {
    TmuxSession& t = *session_;
    const std::string before = t.TerminalSettingsAtStart();
    const std::string after = t.TerminalSettings();
    if (before.empty() || before != after)
      return ::testing::AssertionFailure() << "stty -g before [" << before << "] after [" << after << "]";
    const std::pair<const char*, const char*> flags[] = {{"cursor_flag", "1"},
                                                         {"keypad_flag", "0"},
                                                         {"keypad_cursor_flag", "0"},
                                                         {"alternate_on", "0"}};
    for (const auto& [flag, wanted] : flags)
      if (t.PaneFormat(flag) != wanted)
        return ::testing::AssertionFailure() << flag << " is " << t.PaneFormat(flag) << ", not " << wanted;
    return ::testing::AssertionSuccess();
  }

  // The screen as text, for failure messages.
  std::string Dump() {
    std::string out;
    int row = 0;
    for (const auto& line : session_->Screen()) {
      ++row;
      out += (row < 10 ? " " : "") + std::to_string(row) + "|" + line + "\n";
    }
    return out;
  }

 private:
  TempDirectory scratch_{TempDirectory::Enter::No};  // outlives the session
  const std::string dir_ = scratch_.Path();
  std::unique_ptr<TmuxSession> session_;
};

}  // namespace vtx::test
