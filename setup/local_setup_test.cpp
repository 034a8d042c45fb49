// The set-up utility from its start to its end: the kit's start-up from a
// configuration file, the welcome, the name dialogue on the local keyboard (and
// a caller's line), the local DOOR.SYS rewritten, and the files it refuses.
#include "setup/local_setup.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "door/dos/test_processes.h"
#include "door/run/door_command_line.h"
#include "door/run/drop_readers.h"
#include "door/run/local_message.h"
#include "door/terminal/kit_test_fixture.h"
#include "setup/local_door_sys.h"
#include "store/vendor_settings.h"

namespace {

// The door's own notice of a local call with no screen, before any failure.
const std::string HeadlessLocalCallNotice =
    "Local call without a console (DOOR_CONSOLE=none or no terminal): nothing is shown "
    "anywhere\n";

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A local DOOR.SYS of the 30-line layout, with extra lines after the 30th.
std::vector<std::string> DoorSysLines(std::size_t count, const std::string& port = "COM0:") {
  std::vector<std::string> lines = {
      port,  "2400", "8", "1", "N", "Y", "N", "Y", "Y", "ANNA BELL", "Springdale, AR",
      "501 555-0123", "501 555-0199", "SECRET", "100", "27", "11-02-1994", "3420", "57",
      "GR",  "N", "ABC", "1", "12-31-1999", "1", "Z", "0", "0", "0", "9999"};
  for (std::size_t n = lines.size() + 1; n <= count; ++n)
    lines.push_back("extra line " + std::to_string(n));
  lines.resize(count);
  return lines;
}

// What the caller's terminal shows as text: the colour sequences taken out.
std::string WithoutColours(const std::string& sent) {
  std::string text;
  for (std::size_t at = 0; at < sent.size(); ++at) {
    if (sent[at] == '\x1b') {
      at = sent.find_first_of("mJ", at);
      if (at == std::string::npos) break;
      continue;
    }
    text += sent[at];
  }
  return text;
}

// Entries of the working folder: a refused or failed write leaves no new file.
std::vector<std::string> FolderEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class LocalSetupTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    DoorInfo = DoorInfoRecord();  // as at program load: the utility sets its own fields
    WriteTestFile("QUINTARO.CFG", Joined({"DOOR.SYS", "Vorlane BBS", "Dale", "Harrow"}, "\r\n"));
    WriteTestFile("DOOR.SYS", Joined(DoorSysLines(35), "\r\n"));
    static char program[] = "qtreset", config[] = "QUINTARO.CFG";
    static char* argv[] = {program, config, nullptr};
    SetDoorCommandLine(2, argv);
  }

  int RunSetup(const std::string& keys) {
    KeyboardPush(keys);
    return RunUntilEnd([] { LocalSetup(); });
  }

  static std::vector<std::string> WrittenLines() {
    std::string bytes = ReadTestFile("DOOR.SYS");
    std::vector<std::string> lines;
    std::size_t start = 0, end;
    while ((end = bytes.find("\r\n", start)) != std::string::npos) {
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
    EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
    return lines;
  }

  // The first 30 lines as given, with the name and 999 minutes.
  static std::vector<std::string> Expected(std::vector<std::string> lines,
                                           const std::string& name) {
    lines.resize(30);
    lines[9] = name;
    lines[18] = "999";
    return lines;
  }
};

TEST_F(LocalSetupTest, LongerFilesAreWrittenBackAsTheirFirst30LinesWithCrLf) {
  for (std::size_t count : {30u, 35u, 52u}) {
    SCOPED_TRACE(count);
    WriteTestFile("DOOR.SYS", Joined(DoorSysLines(count), "\r\n"));
    EXPECT_EQ(RunSetup("Anna de Bell\ry"), 0);
    EXPECT_EQ(WrittenLines(), Expected(DoorSysLines(count), "Anna de Bell"));
    KeyboardClear();
    VideoReset();
  }
  // A file with LF alone is read as well, and written with CR LF.
  WriteTestFile("DOOR.SYS", Joined(DoorSysLines(31), "\n"));
  EXPECT_EQ(RunSetup("x\ry"), 0);
  EXPECT_EQ(WrittenLines(), Expected(DoorSysLines(31), "x"));
}

TEST_F(LocalSetupTest, DialogueAnswers) {
  struct Case {
    const char* what;
    std::string keys;
    std::string name;  // line 10 afterwards
  };
  const Case cases[] = {
      {"Y takes the name as typed", "mIxEd CaSe\rY", "mIxEd CaSe"},
      {"y as well", "Ann\ry", "Ann"},
      {"n asks for the name again", "Ann\rnBob\rY", "Bob"},
      {"N as well", "Ann\rNBob\ry", "Bob"},
      {"no key at the confirmation asks it again", "Ann\r\r\ry", "Ann"},
      {"an empty name asks again", "\r\rAnn\ry", "Ann"},
      {"any other key takes the name", "Ann\rX", "Ann"},
      {"the name is cut at 20 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\ry",
       "ABCDEFGHIJKLMNOPQRST"},
      {"a backspace takes a character back", "Anx\bn\ry", "Ann"},
      {"the name unchanged still rewrites", "ANNA BELL\ry", "ANNA BELL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTestFile("DOOR.SYS", Joined(DoorSysLines(30), "\r\n"));
    ASSERT_EQ(RunSetup(c.keys), 0);
    EXPECT_EQ(WrittenLines(), Expected(DoorSysLines(30), c.name));
    EXPECT_TRUE(ScreenContains(c.name + ", Type Store To Run Quintaro.")) << ScreenText();
    EXPECT_FALSE(ScreenContains("PWNA"));
    KeyboardClear();
    VideoReset();
  }
}

// The dialogue's prompts as the caller receives them count the rounds.
TEST_F(LocalSetupTest, DialogueRoundsAsTheCallerSeesThem) {
  struct Case {
    std::string keys;
    int namePrompts, confirmPrompts, requests;
  };
  const Case cases[] = {{"Ann\rnBob\rY", 2, 2, 2}, {"Ann\r\r\ry", 1, 3, 1}, {"\r\rAnn\ry", 3, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteTestFile("DOOR.SYS", Joined(DoorSysLines(30, "COM1:"), "\r\n"));
    InstallSimulatedLine();
    ASSERT_EQ(RunSetup(c.keys), 0);
    std::string sent = WithoutColours(CallerReceived());
    auto count = [&sent](const std::string& text) {
      int n = 0;
      for (std::size_t at = sent.find(text); at != std::string::npos; at = sent.find(text, at + 1))
        ++n;
      return n;
    };
    EXPECT_EQ(count("Your Name : "), c.namePrompts);
    EXPECT_EQ(count("Is This Correct? "), c.confirmPrompts);
    EXPECT_EQ(count("So Quintaro Will Address"), c.requests);
    int16_t port = 1, status = 0;
    ComClose(port, status);
    RemoveUart(1);
    KeyboardClear();
  }
}

TEST_F(LocalSetupTest, TheConsoleShowsTheDialogueInItsColours) {
  // Stop at the confirmation: the sysop's key sends the user back, which ends
  // the run through the door exit with the screen as the dialogue left it.
  KeyboardPush("Anna\r");
  KeyboardPushExtended(ScanF8);
  RunUntilEnd([] { LocalSetup(); });
  const std::string request =
      "Please Enter Your Name So Quintaro Will Address It's Information Correctly!";
  EXPECT_EQ(ScreenRowTrimmed(10), request);
  for (int column = 1; column <= static_cast<int>(request.size()); ++column)
    EXPECT_NE(CellColour(10, column), 10) << "column " << column;
  EXPECT_EQ(ScreenRowTrimmed(12), "Your Name : Anna");
  for (int column = 1; column <= 12; ++column) EXPECT_EQ(CellColour(12, column), 10);
  for (int column = 13; column <= 16; ++column) EXPECT_EQ(CellColour(12, column), 11);
  EXPECT_EQ(ScreenRowTrimmed(15), "Your Correct Name Is : Anna");
  for (int column = 1; column <= 27; ++column) EXPECT_EQ(CellColour(15, column), 10);
  const std::string confirm = "(Press < Y > If Correct Or < N > If Incorrect)   Is This Correct?";
  EXPECT_EQ(ScreenRowTrimmed(17).substr(0, confirm.size()), confirm);
  for (int column = 1; column <= static_cast<int>(confirm.size()) + 1; ++column)
    EXPECT_EQ(CellColour(17, column), 14) << "column " << column;
}

TEST_F(LocalSetupTest, TheCallerReceivesTheDialogueAndTheClosingText) {
  WriteTestFile("DOOR.SYS", Joined(DoorSysLines(30, "COM1:"), "\r\n"));
  InstallSimulatedLine();
  ASSERT_EQ(RunSetup("Anna\rY"), 0);
  const std::string sent = CallerReceived();
  const std::string esc = "\x1b", green = esc + "[0;1;32m", cyan = esc + "[0;1;36m",
                    yellow = esc + "[0;1;33m", red = esc + "[0;1;31m";
  // The welcome greets the name the drop file held before.
  const std::string text = WithoutColours(sent);
  const std::size_t greeting = text.find("Good AfterNoon, ANNA BELL\r\n");
  const std::size_t requestAt = text.find("Please Enter Your Name");
  ASSERT_NE(greeting, std::string::npos);
  ASSERT_NE(requestAt, std::string::npos);
  EXPECT_LT(greeting, requestAt);
  const std::size_t dialogue = sent.find(green + "Your Name : ");

  const std::string cls = esc + "[2J" + esc + "[H";
  const std::size_t clear = sent.rfind(cls, dialogue);
  const std::size_t closing = sent.find(cls, dialogue);
  ASSERT_NE(clear, std::string::npos);
  ASSERT_NE(closing, std::string::npos);
  const std::string nineLines = Joined(std::vector<std::string>(9, ""), "\r\n");
  std::string part = sent.substr(clear, closing - clear);
  // The highlighted request: take it apart by its colour changes.
  const std::size_t askAt = part.find(green + "Your Name : ");
  ASSERT_NE(askAt, std::string::npos);
  EXPECT_EQ(part.substr(0, cls.size() + nineLines.size()), cls + nineLines);
  // The request is highlighted character by character, never in light green.
  const std::string request =
      part.substr(cls.size() + nineLines.size(), askAt - cls.size() - nineLines.size());
  EXPECT_EQ(WithoutColours(request),
            "Please Enter Your Name So Quintaro Will Address It's Information Correctly!\r\n\r\n");
  EXPECT_EQ(request.find(green), std::string::npos);
  EXPECT_NE(request.find("\x1b["), std::string::npos);
  EXPECT_EQ(part.substr(askAt),
            green + "Your Name : " + cyan + cyan + "Anna\r\n" + "\r\n\r\n" + green + "Your Correct Name Is : Anna\r\n\r\n" + yellow +
                "(Press < Y > If Correct Or < N > If Incorrect)   Is This Correct? " + cyan +
                cyan + "Y\r\n");
  std::string writing = "Writing Your New Configuration File!";
  std::string bye = "Anna, Type Store To Run Quintaro.  Have A Good Day And Enjoy!";
  EXPECT_EQ(sent.substr(closing),
            cls + nineLines + red + std::string((80 - writing.size()) / 2 - 1, ' ') +
                writing + "\r\n\r\n" + green + std::string((80 - bye.size()) / 2 - 1, ' ') + bye +
                "\r\n");
  int16_t port = 1, status = 0;
  ComClose(port, status);
  RemoveUart(1);
}

TEST_F(LocalSetupTest, TheClosingTextIsCentredOnTheConsole) {
  ASSERT_EQ(RunSetup("Anna\ry"), 0);
  auto writing = FindOnScreen("Writing Your New Configuration File!");
  EXPECT_EQ(writing, std::make_pair(10, 22));
  EXPECT_EQ(CellColour(10, 22), 12);
  const std::string bye = "Anna, Type Store To Run Quintaro.  Have A Good Day And Enjoy!";
  EXPECT_EQ(FindOnScreen(bye), std::make_pair(12, static_cast<int>((80 - bye.size()) / 2)));
  EXPECT_EQ(CellColour(12, 20), 10);
  EXPECT_EQ(ProgramEnds(), 1);
}

// The local DOOR.SYS as a BBS may leave it: a link to its node folder's file,
// which belongs to the BBS's user and is shared through its group.
TEST_F(LocalSetupTest, ALinkedFileKeepsItsLinkOwnerGroupAndMode) {
  std::filesystem::create_directory("NODE1");
  std::filesystem::remove("DOOR.SYS");
  WriteTestFile("NODE1/DOOR.SYS", Joined(DoorSysLines(30), "\r\n"));
  std::filesystem::create_symlink("NODE1/DOOR.SYS", "DOOR.SYS");
  ASSERT_EQ(chmod("NODE1/DOOR.SYS", 0660), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("NODE1/DOOR.SYS", UnprivilegedUser, UnprivilegedGroup), 0);
  }
  ASSERT_EQ(RunSetup("Anna\ry"), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("DOOR.SYS"));
  EXPECT_EQ(ReadTestFile("NODE1/DOOR.SYS"), Joined(Expected(DoorSysLines(30), "Anna"), "\r\n"));
  struct stat st;
  ASSERT_EQ(stat("NODE1/DOOR.SYS", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  if (root) {
    EXPECT_EQ(st.st_uid, UnprivilegedUser);
    EXPECT_EQ(st.st_gid, UnprivilegedGroup);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("NODE1"), {}), 1);
}

// The DOOR.SYS reader ends the name at a comma and reads every later line one
// item early, so a name with a comma is refused with the reason and asked again.
TEST_F(LocalSetupTest, ANameWithACommaIsRefusedWithTheReasonAndAskedAgain) {
  WriteTestFile("DOOR.SYS", Joined(DoorSysLines(30, "COM1:"), "\r\n"));
  InstallSimulatedLine();
  ASSERT_EQ(RunSetup("Bell, Anna\rAnna Bell\ry"), 0);
  EXPECT_EQ(WrittenLines(), Expected(DoorSysLines(30, "COM1:"), "Anna Bell"));
  const std::string refused = "No Comma Please: The Store Would Read Only What Comes Before It!";
  std::string erase;
  for (std::size_t n = 0; n < refused.size(); ++n) erase += "\b \b";
  const std::string green = "\x1b[0;1;32m", cyan = "\x1b[0;1;36m", red = "\x1b[0;1;31m";
  EXPECT_NE(CallerReceived().find(green + "Your Name : " + cyan + cyan + "Bell, Anna\r\n" + red +
                                  refused + erase + green + "Your Name : " + cyan + cyan +
                                  "Anna Bell\r\n"),
            std::string::npos);
  int16_t port = 1, status = 0;
  ComClose(port, status);
  RemoveUart(1);
}

// The name goes into DOOR.SYS: control keys typed at the console are neither
// written nor shown, and a name of nothing else is asked again. (A caller's
// escape sequences are tried end to end, on a real line.)
TEST_F(LocalSetupTest, ControlKeysTypedIntoTheNameNeverReachTheFile) {
  const struct {
    const char* what;
    std::string typed;
    std::string name;
  } cases[] = {
      {"bell, Escape, form feed", "An\x07\x1b\x0cna\r", "Anna"},
      {"bare LF", "An\nna\r", "Anna"},
      {"only control keys: asked again", "\x1b\x07\rBo\r", "Bo"},
      {"CP437 letters stay", "Ren\x82\r", "Ren\x82"},
      // A whole sequence typed at the sysop's keyboard goes, not only its ESC.
      {"window title", "An\x1b]0;PWNA\x07na\r", "Anna"},
      {"clear screen and reset", "An\x1b[2Jn\x1b" "ca\r", "Anna"},
      {"Escape then Enter", "Anna\x1b\r", "Anna"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTestFile("DOOR.SYS", Joined(DoorSysLines(30), "\r\n"));
    ASSERT_EQ(RunSetup(c.typed + "y"), 0);
    EXPECT_EQ(WrittenLines(), Expected(DoorSysLines(30), c.name));
    EXPECT_TRUE(ScreenContains(c.name + ", Type Store To Run Quintaro.")) << ScreenText();
    EXPECT_FALSE(ScreenContains("PWNA"));
    KeyboardClear();
    VideoReset();
  }
}

// An end while the dialogue waits (keyboard time-out, lost carrier) is not the
// sysop's choice: the good-bye says nothing was changed, and DOOR.SYS stays byte
// for byte as it was, the minutes included.
TEST_F(LocalSetupTest, AnEndWhileTheDialogueWaitsChangesNothing) {
  const std::string before = Joined(DoorSysLines(35), "\r\n");
  EXPECT_EQ(RunSetup(""), 0);
  EXPECT_EQ(DoorInfo.ExitLine1, "Your Configuration File Was Not Changed!");
  EXPECT_EQ(DoorInfo.ExitLine2, "Have A Good Day And Enjoy Quintaro ANNA BELL!");
  EXPECT_EQ(DoorInfo.ExitLine1Color, 9);
  EXPECT_EQ(DoorInfo.ExitLine2Color, 9);
  EXPECT_TRUE(ScreenContains("Sorry, but your keyboard time has expired!"));
  EXPECT_TRUE(ScreenContains("Your Configuration File Was Not Changed!"));
  EXPECT_FALSE(ScreenContains("Writing Your New Configuration File!"));
  EXPECT_TRUE(ScreenContains("Have A Good Day And Enjoy Quintaro ANNA BELL!"));
  EXPECT_EQ(ReadTestFile("DOOR.SYS"), before);
  EXPECT_EQ(DoorInfo.ProgramName, "Quintaro");
  EXPECT_EQ(DoorInfo.ProgramVersion, "2.0");
  EXPECT_EQ(DoorInfo.ShareLoaded, 1);
  EXPECT_EQ(DoorInfo.UpperCaseInput, 0);
}

TEST_F(LocalSetupTest, ANamelessDropFileGivesAGoodByeWithoutAStrayBlank) {
  std::vector<std::string> lines = DoorSysLines(30);
  lines[9] = "   ";
  WriteTestFile("DOOR.SYS", Joined(lines, "\r\n"));
  RunSetup("");
  EXPECT_EQ(DoorInfo.ExitLine2, "Have A Good Day And Enjoy Quintaro!");
}

// The configuration names the BBS's own drop file elsewhere, so the kit starts;
// the local DOOR.SYS is the one refused.
class LocalDoorSysRefusedTest : public LocalSetupTest {
 protected:
  void SetUp() override {
    LocalSetupTest::SetUp();
    std::filesystem::create_directory("NODE1");
    WriteTestFile("NODE1/DOOR.SYS", Joined(DoorSysLines(30), "\r\n"));
    WriteTestFile("QUINTARO.CFG", Joined({"NODE1/DOOR.SYS", "Vorlane BBS", "Dale", "Harrow"}, "\r\n"));
  }
};

TEST_F(LocalDoorSysRefusedTest, EachBadFileIsNamedAndNothingIsWritten) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  };
  const Case cases[] = {
      {"missing", [] { std::filesystem::remove("DOOR.SYS"); }, "Could not find ( DOOR.SYS )!"},
      {"a folder",
       [] {
         std::filesystem::remove("DOOR.SYS");
         std::filesystem::create_directory("DOOR.SYS");
       },
       "Drop file ( DOOR.SYS ) could not be read: DOOR.SYS: not a regular file"},
      {"a FIFO nobody writes",
       [] {
         std::filesystem::remove("DOOR.SYS");
         mkfifo("DOOR.SYS", 0600);
       },
       "Drop file ( DOOR.SYS ) could not be read: DOOR.SYS: not a regular file"},
      {"29 lines", [] { WriteTestFile("DOOR.SYS", Joined(DoorSysLines(29), "\r\n")); },
       "Drop file ( DOOR.SYS ) is damaged: it has 29 lines, 30 are needed"},
      {"empty", [] { WriteTestFile("DOOR.SYS", ""); },
       "Drop file ( DOOR.SYS ) is damaged: it has 0 lines, 30 are needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("DOOR.SYS");
    std::filesystem::remove(DoorLogName);
    WriteTestFile("DOOR.SYS", Joined(DoorSysLines(30), "\r\n"));
    c.make();
    const std::vector<std::string> before = FolderEntries();
    const std::string bytesBefore =
        std::filesystem::is_regular_file("DOOR.SYS") ? ReadTestFile("DOOR.SYS") : "";
    VideoReset();
    testing::internal::CaptureStderr();
    const int code = RunSetup("Anna\ry");
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, StartFailureExitCode);
    EXPECT_TRUE(ScreenContains(c.message)) << ScreenText();
    auto at = FindOnScreen(c.message);
    if (at.first != 0) {
      EXPECT_EQ(CellColour(at.first, at.second), 12);
    }
    EXPECT_EQ(stderrText, HeadlessLocalCallNotice + c.message + "\n");
    EXPECT_FALSE(ScreenContains("Your Name : "));
    // The door log took the notice and the failure; nothing else was written.
    const std::string notice = HeadlessLocalCallNotice.substr(0, HeadlessLocalCallNotice.size() - 1);
    EXPECT_EQ(LoggedTexts(), (std::vector<std::string>{notice, c.message}));
    std::filesystem::remove(DoorLogName);
    EXPECT_EQ(FolderEntries(), before);
    if (std::filesystem::is_regular_file("DOOR.SYS")) {
      EXPECT_EQ(ReadTestFile("DOOR.SYS"), bytesBefore);
    }
    EXPECT_EQ(ReadTestFile("NODE1/DOOR.SYS"), Joined(DoorSysLines(30), "\r\n"));
    KeyboardClear();
  }
}

// The unreadable file needs a user who cannot read it: a child process that
// gives up root runs the utility, and the parent looks at what is left.
TEST_F(LocalDoorSysRefusedTest, AnUnreadableFileIsNamedAndLeftAlone) {
  const std::string bytes = Joined(DoorSysLines(30), "\r\n");
  WriteTestFile("DOOR.SYS", bytes);
  ASSERT_EQ(chmod("DOOR.SYS", 0), 0);
  ASSERT_EQ(chmod(".", 0777), 0);
  int errors[2];
  ASSERT_EQ(pipe(errors), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(errors[1], STDERR_FILENO);
    if (!DropToUnprivilegedUser()) _exit(99);
    KeyboardPush("Anna\ry");
    int code = RunUntilEnd([] { LocalSetup(); });
    _exit(code == KitReturned ? 98 : code);
  }
  close(errors[1]);
  std::string stderrText;
  char buffer[512];
  for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;)
    stderrText.append(buffer, static_cast<std::size_t>(got));
  close(errors[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), StartFailureExitCode);
  EXPECT_EQ(stderrText,
            HeadlessLocalCallNotice +
                "Drop file ( DOOR.SYS ) could not be read: DOOR.SYS: cannot open: Permission denied\n");
  chmod("DOOR.SYS", 0644);
  EXPECT_EQ(ReadTestFile("DOOR.SYS"), bytes);
}

TEST_F(LocalSetupTest, AFullDiskLeavesTheOldFileAndSaysSo) {
  const std::string bytes = Joined(DoorSysLines(30), "\r\n");
  WriteTestFile("DOOR.SYS", bytes);
  const std::vector<std::string> before = FolderEntries();
  testing::internal::CaptureStderr();
  int code;
  {
    FileSizeLimit full(100);
    code = RunSetup("Anna\ry");
  }
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, StartFailureExitCode);
  // The size limit cuts the captured standard error short as well; the screen
  // holds the whole message.
  EXPECT_EQ(stderrText.rfind(HeadlessLocalCallNotice + "Could not", 0), 0u) << stderrText;
  EXPECT_TRUE(ScreenContains("Could not write ( DOOR.SYS ): DOOR.SYS: "));
  EXPECT_FALSE(ScreenContains("Writing Your New Configuration File!"));
  EXPECT_EQ(ReadTestFile("DOOR.SYS"), bytes);
  EXPECT_EQ(FolderEntries(), before);
}

}  // namespace
