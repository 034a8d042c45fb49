// --help, --version and unknown options, with the words a sysop types.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door/run/program_options.h"

#include "door/dos/door_settings.h"

namespace {

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

TEST(ProgramOptions, HelpVersionAndUnknownOptionsEndTheRunAndAConfigurationFileDoesNot) {
  const ProgramUsage usage{"quintarl", "Quintaro 2.0", "Runs the store.\n", "CONFIG-FILE"};
  const std::string help =
      "Usage: quintarl CONFIG-FILE\n       quintarl --help | --version\n\nRuns the store.\n";
  struct Case {
    std::vector<std::string> words;
    bool goesOn;
    int exitCode;
    std::string out, err;
  };
  const Case cases[] = {
      {{"--help"}, false, 0, help, ""},
      {{"-h"}, false, 0, help, ""},
      {{"--version"}, false, 0, "quintarl Quintaro 2.0\n", ""},
      {{"--HELP"}, false, 2, "", "quintarl: unknown option --HELP\n" + help},
      {{"-x", "QUINTARO.CFG"}, false, 2, "", "quintarl: unknown option -x\n" + help},
      {{"-\x1b]0;T\x07"}, false, 2, "", "quintarl: unknown option -^[]0;T^G\n" + help},
      {{"QUINTARO.CFG"}, true, -1, "", ""},
      {{"QUINTARO.CFG", "--help"}, true, -1, "", ""},  // a tail word is the door's
      {{}, true, -1, "", ""},  // the start-up says no configuration file was given
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    std::vector<char*> argv{const_cast<char*>("quintarl")};
    for (std::string& word : words) argv.push_back(word.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    int exitCode = -1;
    const std::string trace = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(ReadProgramOptions(static_cast<int>(argv.size()), argv.data(), usage, exitCode, out,
                                 err),
              c.goesOn)
        << trace;
    EXPECT_EQ(exitCode, c.exitCode) << trace;
    EXPECT_EQ(Contents(out), c.out) << trace;
    EXPECT_EQ(Contents(err), c.err) << trace;
    std::fclose(out);
    std::fclose(err);
  }
}

// The settings as options and from the environment, in a table: what the start
// hands down, and where the configuration file's word is.
std::vector<std::pair<std::string, std::string>> testEnvironment;

const char* TestEnvironmentValue(const char* name) {
  for (const auto& [variable, value] : testEnvironment)
    if (variable == name) return value.c_str();
  return nullptr;
}

char* TestEnvironment(const char* name) { return const_cast<char*>(TestEnvironmentValue(name)); }

struct Started {
  bool goesOn;
  int exitCode, firstWord;
  DoorSettings settings;
  std::string err;
};

Started Start(std::vector<std::string> words,
              std::vector<std::pair<std::string, std::string>> environment) {
  testEnvironment = std::move(environment);
  const ProgramUsage usage{"quintarl", "Quintaro 2.0", "Runs the store.\n", "CONFIG-FILE"};
  std::vector<char*> argv{const_cast<char*>("quintarl")};
  for (std::string& word : words) argv.push_back(word.data());
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Started started{};
  started.exitCode = -1;
  started.firstWord = -1;
  started.goesOn = ReadProgramOptions(static_cast<int>(argv.size()), argv.data(), usage,
                                      started.settings, started.firstWord, started.exitCode,
                                      out, err, TestEnvironment);
  EXPECT_EQ(Contents(out), "");
  started.err = Contents(err);
  std::fclose(out);
  std::fclose(err);
  return started;
}

TEST(ProgramOptions, SettingsComeFromOptionsOrTheEnvironmentAndAnOptionWins) {
  using Environment = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::vector<std::string> words;
    Environment environment;
    int firstWord;
    LineKind com1;
    std::string com1Target, com1Source;
    bool com1Utf8, com1Auto;
    LineKind com2;
    ConsoleChoice console;
    std::string printer;
    bool clockGiven;
    double clockSpeed;
    bool lockWaitGiven;
    int lockWait;
    std::vector<std::string> download = {};
  };
  const Case cases[] = {
      {{"NODE1.CFG"}, {}, 1, LineKind::None, "", "", false, false, LineKind::None,
       ConsoleChoice::Default, "", false, 1, false, 0},
      {{"--com1", "stdio,auto", "--console", "none", "NODE1.CFG", "--com2", "x"}, {}, 5,
       LineKind::Stdio, "stdio", "--com1 stdio,auto", false, true, LineKind::None,
       ConsoleChoice::None, "", false, 1, false, 0},
      {{"NODE1.CFG"},
       {{"DOOR_COM1", "fd:5,utf8"}, {"DOOR_CONSOLE", "tty"}, {"DOOR_LPT1", "|lpr"},
        {"DOOR_CLOCK", "09:00:00*20"}, {"DOOR_COM2", "/dev/ttyS1"}, {"DOOR_LOCK_WAIT", "95000"},
        {"DOOR_DOWNLOAD", " sz  -b "}},
       1, LineKind::Descriptor, "fd:5", "DOOR_COM1=fd:5,utf8", true, false, LineKind::Path,
       ConsoleChoice::Tty, "|lpr", true, 20, true, 95000, {"sz", "-b"}},
      {{"--com1=connect:2323", "--lpt1=LPT1.OUT", "--clock=10:00:00*3", "--com2", "listen:2324",
        "--lock-wait=0", "--download", "/opt/lrzsz/sz --escape", "NODE1.CFG"},
       {{"DOOR_COM1", "stdio"}, {"DOOR_LPT1", "|lp"}, {"DOOR_CLOCK", "09:00:00"},
        {"DOOR_CONSOLE", "none"}, {"DOOR_LOCK_WAIT", "95000"}, {"DOOR_DOWNLOAD", "sz"}},
       9, LineKind::Connection, "connect:2323", "--com1 connect:2323", false, false,
       LineKind::Listener, ConsoleChoice::None, "LPT1.OUT", true, 3, true, 0,
       {"/opt/lrzsz/sz", "--escape"}},
      {{"--lock-wait", "600000", "NODE1.CFG"}, {{"DOOR_LOCK_WAIT", "x"}}, 3, LineKind::None, "",
       "", false, false, LineKind::None, ConsoleChoice::Default, "", false, 1, true, 600000},
      // An empty variable is one not set; the last of an option given twice wins.
      {{"--console", "none", "--console", "tty"}, {{"DOOR_COM1", ""}, {"DOOR_CLOCK", ""}}, 5,
       LineKind::None, "", "", false, false, LineKind::None, ConsoleChoice::Tty, "", false, 1,
       false, 0},
  };
  for (const Case& c : cases) {
    const std::string trace = c.words.empty() ? "(none)" : c.words[0];
    const Started started = Start(c.words, c.environment);
    ASSERT_TRUE(started.goesOn) << trace << started.err;
    EXPECT_EQ(started.err, "") << trace;
    EXPECT_EQ(started.firstWord, c.firstWord) << trace;
    const DoorSettings& s = started.settings;
    EXPECT_EQ(s.com1.kind, c.com1) << trace;
    EXPECT_EQ(s.com1.target, c.com1Target) << trace;
    EXPECT_EQ(s.com1.source, c.com1Source) << trace;
    EXPECT_EQ(s.com1.error, "") << trace;
    EXPECT_EQ(s.com1.options.utf8, c.com1Utf8) << trace;
    EXPECT_EQ(s.com1.options.askCharset, c.com1Auto) << trace;
    EXPECT_EQ(s.com2.kind, c.com2) << trace;
    EXPECT_EQ(s.console.choice, c.console) << trace;
    EXPECT_EQ(s.console.error, "") << trace;
    EXPECT_EQ(s.printer, c.printer) << trace;
    EXPECT_EQ(s.clock.given, c.clockGiven) << trace;
    EXPECT_TRUE(s.clock.valid) << trace;
    EXPECT_EQ(s.clock.speed, c.clockSpeed) << trace;
    EXPECT_EQ(s.lockWait.given, c.lockWaitGiven) << trace;
    EXPECT_EQ(s.lockWait.milliseconds, c.lockWait) << trace;
    EXPECT_EQ(s.lockWait.error, "") << trace;
    EXPECT_EQ(s.download.command, c.download) << trace;
    EXPECT_EQ(s.download.error, "") << trace;
  }
  EXPECT_EQ(Start({"--com1", "fd:7"}, {}).settings.com1.descriptor, 7);
}

// A setting from the environment that cannot be read goes down with its reason
// (the part of the door that uses it reports it, as it always has); the same
// value as an option is refused at once.
TEST(ProgramOptions, AnUnreadableSettingFromTheEnvironmentGoesDownWithItsReason) {
  const Started started = Start({"NODE1.CFG"}, {{"DOOR_COM1", "stdio,fast"},
                                                {"DOOR_COM2", "fd:x"},
                                                {"DOOR_CONSOLE", "both"},
                                                {"DOOR_CLOCK", "noon"},
                                                {"DOOR_LOCK_WAIT", "90s"},
                                                {"DOOR_DOWNLOAD", "sz\t-b"}});
  ASSERT_TRUE(started.goesOn);
  const DoorSettings& s = started.settings;
  EXPECT_EQ(s.com1.kind, LineKind::Stdio);
  EXPECT_EQ(s.com1.error, "unknown line setting \"fast\" (telnet, raw, utf8 or auto)");
  EXPECT_EQ(s.com2.error, "cannot use fd:x: not a descriptor number");
  EXPECT_EQ(s.console.error, "DOOR_CONSOLE is \"both\": it must be tty or none");
  EXPECT_TRUE(s.clock.given);
  EXPECT_FALSE(s.clock.valid);
  EXPECT_FALSE(s.lockWait.given);
  EXPECT_EQ(s.lockWait.error, "DOOR_LOCK_WAIT=90s: it must be milliseconds from 0 to 600000");
  EXPECT_TRUE(s.download.command.empty());
  EXPECT_EQ(s.download.error, "DOOR_DOWNLOAD=sz^I-b: a control byte is not a program's word");
  EXPECT_EQ(Start({}, {{"DOOR_DOWNLOAD", "  "}}).settings.download.error,
            "DOOR_DOWNLOAD=  : no program named");
}

TEST(ProgramOptions, AnUnknownOptionOrAValueThatCannotBeReadIsRefusedWithTheUsage) {
  const std::string help =
      "Usage: quintarl CONFIG-FILE\n       quintarl --help | --version\n\nRuns the store.\n";
  struct Case {
    std::vector<std::string> words;
    std::string reason;
  };
  const Case cases[] = {
      {{"--com3", "stdio", "NODE1.CFG"}, "unknown option --com3"},
      {{"--com1stdio"}, "unknown option --com1stdio"},
      {{"--com1"}, "option --com1 needs a value"},
      {{"--com1="}, "option --com1 needs a value"},
      {{"--console", "--com1", "stdio"}, "option --console needs a value"},
      {{"--com1", "stdio,bogus", "NODE1.CFG"},
       "--com1 stdio,bogus: unknown line setting \"bogus\" (telnet, raw, utf8 or auto)"},
      {{"--com2=fd:3,telnet,raw"}, "--com2 fd:3,telnet,raw: telnet and raw exclude each other"},
      {{"--com1", ",utf8"}, "--com1 ,utf8: no line named"},
      {{"--com1", "fd:-1"}, "--com1 fd:-1: cannot use fd:-1: not a descriptor number"},
      {{"--console", "yes"}, "--console yes: it must be tty or none"},
      {{"--clock", "25:00:00"}, "--clock 25:00:00: it must be [YYYY-MM-DDT]HH:MM:SS[*N]"},
      {{"--lock-wait"}, "option --lock-wait needs a value"},
      {{"--lock-wait", "90s"}, "--lock-wait 90s: it must be milliseconds from 0 to 600000"},
      {{"--lock-wait=600001"}, "--lock-wait 600001: it must be milliseconds from 0 to 600000"},
      {{"--lock-wait", "99999999999"},
       "--lock-wait 99999999999: it must be milliseconds from 0 to 600000"},
      {{"--lock-wait=+5"}, "--lock-wait +5: it must be milliseconds from 0 to 600000"},
      {{"--download"}, "option --download needs a value"},
      {{"--download", "  "}, "--download   : no program named"},
      {{"--download=sz\x1b[2J"}, "--download sz^[[2J: a control byte is not a program's word"},
      {{"--com1", "stdio,\x1b[2J"},
       "--com1 stdio,^[[2J: unknown line setting \"^[[2J\" (telnet, raw, utf8 or auto)"},
  };
  for (const Case& c : cases) {
    const Started started = Start(c.words, {{"DOOR_COM1", "stdio"}});
    EXPECT_FALSE(started.goesOn) << c.reason;
    EXPECT_EQ(started.exitCode, 2) << c.reason;
    EXPECT_EQ(started.err, "quintarl: " + c.reason + "\n" + help);
  }
}

}  // namespace
