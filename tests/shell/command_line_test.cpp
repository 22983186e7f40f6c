#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "output/text_dump.h"
#include "resources/dialog_ids.h"
#include "support/fixture.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// What a run writes to standard output and standard error, and its exit code.
struct Outcome {
  std::optional<int> exitCode;
  std::string out, err;
};

class Streams {
 public:
  Streams() : out_(open_memstream(&outData_, &outSize_)), err_(open_memstream(&errData_, &errSize_)) {}
  ~Streams() {
    std::free(outData_);
    std::free(errData_);
  }
  Outcome Finish(std::optional<int> exitCode) {
    std::fclose(out_);
    std::fclose(err_);
    return Outcome{exitCode, std::string(outData_, outSize_), std::string(errData_, errSize_)};
  }
  std::FILE* out() { return out_; }
  std::FILE* err() { return err_; }

 private:
  char* outData_ = nullptr;
  char* errData_ = nullptr;
  std::size_t outSize_ = 0, errSize_ = 0;
  std::FILE* out_;
  std::FILE* err_;
};

Outcome RunArguments(const std::vector<std::string>& arguments, const std::string& settingsPath) {
  Streams streams;
  std::optional<int> code = RunWithoutWindow(ParseCommandLine(arguments), settingsPath, streams.out(), streams.err());
  return streams.Finish(code);
}

// Bytes of every value, in an order that is not a plain count.
Bytes Varied(std::size_t count) {
  Bytes b(count);
  for (std::size_t i = 0; i < count; ++i) b[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
  return b;
}

TEST(CommandLine, AnyFirstArgumentButTheThreeOptionsIsThePathAsGiven) {
  const char* paths[] = {"-reverse", "-platform", "--helpx", "./--help", "a file with blanks", "--", "-"};
  for (const char* path : paths) {
    CommandLine line = ParseCommandLine({path, "--version"});
    EXPECT_EQ(line.action, CommandLine::Action::Open) << path;
    EXPECT_EQ(line.arguments, std::vector<std::string>{path});
  }
  EXPECT_EQ(ParseCommandLine({}).action, CommandLine::Action::Open);
  EXPECT_TRUE(ParseCommandLine({}).arguments.empty());  // the Open dialog asks
  TestHost host;
  EXPECT_FALSE(RunArguments({"-reverse"}, host.SettingsPath()).exitCode);  // the window opens
}

TEST(CommandLine, HelpAndVersionPrintToStandardOutput) {
  TestHost host;
  Outcome help = RunArguments({"--help"}, host.SettingsPath());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: tabulon [FILE]\n", 0), 0u);
  EXPECT_NE(help.out.find("./--help"), std::string::npos);  // how to open a file of that name
  EXPECT_NE(help.out.find("--dump"), std::string::npos);
  EXPECT_EQ(help.err, "");

  Outcome version = RunArguments({"--version"}, host.SettingsPath());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("Tabulon ") + TABULON_EXPECTED_VERSION + "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_FALSE(fs::exists(host.SettingsPath()));
}

TEST(CommandLine, BadOptionsAndValuesExitTwoWithTheUsage) {
  TestHost host;
  const std::string file = host.Path("f.bin");
  WriteFileBytes(file, Varied(40));
  const std::vector<std::vector<std::string>> cases = {
      {"--dump"},
      {"--dump", "--base"},
      {"--dump", "--base", "hexadecimal", file},
      {"--dump", "--width", "0", file},
      {"--dump", "--width", "81", file},
      {"--dump", "--width", "0x10", file},
      {"--dump", "--width=", file},
      {"--dump", "--from", "-1", file},
      {"--dump", "--from", "12k", file},
      {"--dump", "--from", "0x", file},
      {"--dump", "--from", "4294967296", file},
      {"--dump", "--count", "0", file},
      {"--dump", "--line-numbers=1", file},
      {"--dump", "--colour", file},
      {"--dump", file, file},
      {"--dump", "--from", "40", file},  // past the last byte
  };
  for (const auto& arguments : cases) {
    Outcome run = RunArguments(arguments, host.SettingsPath());
    std::string shown;
    for (const auto& a : arguments) shown += a + " ";
    EXPECT_EQ(run.exitCode, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_EQ(run.err.rfind("tabulon: ", 0), 0u) << shown;
    EXPECT_NE(run.err.find("\nUsage: tabulon [FILE]\n"), std::string::npos) << shown;
  }
}

TEST(CommandLine, DumpOfAFileThatCannotBeReadExitsOneWithTheLoadMessage) {
  TestHost host;
  fs::create_directory(host.Path("folder"));
  for (const std::string& path : {host.Path("missing.bin"), host.Path("folder")}) {
    Outcome run = RunArguments({"--dump", path}, host.SettingsPath());
    EXPECT_EQ(run.exitCode, 1) << path;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("tabulon: Unable to open " + path + "!", 0), 0u) << run.err;
  }
}

TEST(CommandLine, DumpWritesNoSettingsFile) {
  TestHost host;
  const std::string file = host.Path("f.bin");
  WriteFileBytes(file, Varied(20));
  const std::string settingsPath = host.Path("config/Tabulon.ini");
  Outcome run = RunArguments({"--dump", "--base", "oct", file}, settingsPath);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(fs::exists(host.Path("config")));  // not even its folder

  const std::string settings = SettingsText({{"Base", "2"}, {"Binary Width", "3"}});
  WriteFileText(host.SettingsPath(), settings);
  EXPECT_EQ(RunArguments({"--dump", "--base", "hex", "--width", "7", file}, host.SettingsPath()).exitCode, 0);
  EXPECT_EQ(ReadFileText(host.SettingsPath()), settings);
}

TEST(CommandLine, DumpOfAnEmptyFileWritesNothing) {
  TestHost host;
  WriteFileBytes(host.Path("empty.bin"), {});
  Outcome run = RunArguments({"--dump", host.Path("empty.bin")}, host.SettingsPath());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// The dump against Print to File of the same bytes, range and layout: once with the layout given as
// options, once with it read from the settings file.
struct DumpCase {
  const char* name;
  std::vector<std::string> options;                              // before FILE
  std::string dumpSettings;                                      // the settings file --dump finds, if any
  std::string printSettings;                                     // the settings Print to File runs with
  std::optional<std::pair<std::uint32_t, std::uint32_t>> range;  // decimal offset and count; none: entire file
};

class DumpMatchesPrintToFile : public ::testing::Test {
 protected:
  std::string PrintToFile(ProgramFixture& f, const DumpCase& c) {
    f.host.ExpectDialog("HexPrint", [&](ScriptedDialog& d) {
      if (c.range) {
        if (d.Checked(ids::range::kEntireFile)) d.Click(ids::range::kEntireFile);
        d.Click(ids::range::kOffsetDecimal);  // offset in decimal
        d.Click(ids::range::kCountDecimal);   // count in decimal
        d.Type(ids::range::kOffset, std::to_string(c.range->first));
        d.Type(ids::range::kCount, std::to_string(c.range->second));
      }
      d.Ok();
    });
    f.host.saveChoices.push_back(FileChoice{f.host.Path("print.txt"), "print.txt"});
    PrintToFileCommand(f.program);
    EXPECT_TRUE(f.host.messages.empty()) << c.name;
    return ReadFileText(f.host.Path("print.txt"));
  }
};

TEST_F(DumpMatchesPrintToFile, InEveryBaseWithOptionsOrSettings) {
  const std::pair<std::uint32_t, std::uint32_t> inner{37, 150};
  const DumpCase cases[] = {
      {"hex, defaults", {}, "", "", std::nullopt},
      {"octal by option", {"--base", "oct"}, "", SettingsText({{"Base", "1"}}), std::nullopt},
      {"binary by option, width 3, range",
       {"--base", "bin", "--width", "3", "--from", "0x25", "--count", "150"},
       "",
       SettingsText({{"Base", "2"}, {"Binary Width", "3"}}),
       inner},
      {"decimal by option, line numbers, range",
       {"--base=dec", "--line-numbers", "--from", "37", "--count=0x96"},
       "",
       SettingsText({{"Base", "3"}, {"Line Numbers", "1"}}),
       inner},
      {"hex, options ended by --", {"--base", "hex", "--"}, "", "", std::nullopt},
      {"hex, width 80, decimal offsets",
       {"--width", "80", "--decimal-offsets"},
       "",
       SettingsText({{"Hex Width", "80"}, {"Decimal Addresses", "1"}}),
       std::nullopt},
      {"octal from the settings",
       {},
       SettingsText({{"Base", "1"}, {"Octal Width", "9"}, {"Line Numbers", "1"}}),
       SettingsText({{"Base", "1"}, {"Octal Width", "9"}, {"Line Numbers", "1"}}),
       std::nullopt},
      {"binary from the settings, width by option",
       {"--width", "5"},
       SettingsText({{"Base", "2"}, {"Decimal Addresses", "1"}}),
       SettingsText({{"Base", "2"}, {"Binary Width", "5"}, {"Decimal Addresses", "1"}}),
       std::nullopt},
      {"decimal from the settings, base by option wins",
       {"--base", "dec", "--from", "299"},
       SettingsText({{"Base", "0"}, {"Decimal Width", "7"}}),
       SettingsText({{"Base", "3"}, {"Decimal Width", "7"}}),
       std::pair<std::uint32_t, std::uint32_t>{299, 1}},
  };
  for (const DumpCase& c : cases) {
    ProgramFixture f;
    f.Start(Varied(300), c.printSettings);
    const std::string expected = PrintToFile(f, c);
    ASSERT_FALSE(expected.empty()) << c.name;

    const std::string dumpSettings = f.host.Path("dump.ini");
    if (!c.dumpSettings.empty()) WriteFileText(dumpSettings, c.dumpSettings);
    std::vector<std::string> arguments{"--dump"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(f.filePath);
    Outcome run = RunArguments(arguments, dumpSettings);
    EXPECT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(run.out, expected) << c.name;
  }
}

TEST_F(DumpMatchesPrintToFile, ACountPastTheEndStopsAtTheEnd) {
  ProgramFixture f;
  f.Start(Varied(100));
  const std::string expected =
      PrintToFile(f, {"rest of the file", {}, "", "", std::pair<std::uint32_t, std::uint32_t>{90, 10}});
  Outcome run = RunArguments({"--dump", "--from", "90", "--count", "4294967295", f.filePath}, f.host.Path("none.ini"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, expected);
}

TEST(SettingsFile, AnAbsoluteXdgConfigHomeOrElseTheHomeConfigFolder) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/xdg/conf", "/home/u", "/xdg/conf/Tabulon.ini"},
      {"relative/conf", "/home/u", "/home/u/.config/Tabulon.ini"},
      {nullptr, "/home/u/", "/home/u/.config/Tabulon.ini"},
      {"", nullptr, "/.config/Tabulon.ini"},
  };
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::optional<std::string> xdgBefore = savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
  const std::optional<std::string> homeBefore = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  for (const Case& c : cases) {
    set("XDG_CONFIG_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(SettingsFilePath(), c.expected) << (c.xdg ? c.xdg : "(none)");
  }
  set("XDG_CONFIG_HOME", xdgBefore ? xdgBefore->c_str() : nullptr);
  set("HOME", homeBefore ? homeBefore->c_str() : nullptr);
}

}  // namespace
}  // namespace tabulon::testing
