// --help, --version and unknown options, with the words a sysop types.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door/run/program_options.h"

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

}  // namespace
