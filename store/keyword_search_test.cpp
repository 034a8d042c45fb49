// The keyword search as the caller sees it: the search screen, the scan's screens
// byte for byte, the tag prompt's answers, the tag file's bytes (its head once
// per new file), and tagging that fails without losing what the file held.
#include "store/keyword_search.h"
#include "store/tag_entry.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <map>

#include "door/dos/dos_files_lock.h"
#include "door/dos/test_processes.h"
#include "door/terminal/kit_test_fixture.h"
#include "store/separator_line.h"
#include "store/store_test_bytes.h"
#include "store/tag_file.h"
#include "store/vendor_settings.h"

namespace {

using namespace store_bytes;

const std::string SelectionPrompt = "Please Enter Selection: ";
const std::string EntryPrompt = "Press < T > To Tag For Printer < M > For More Or < Q > To Quit! ";
const std::string AfterTagPrompt =
    "Press < M > For More Products Or < Q > To Return to Main Menu ";

std::vector<std::string> Numbered(const std::string& stem, int from, int to) {
  std::vector<std::string> lines;
  for (int n = from; n <= to; ++n) lines.push_back(stem + std::to_string(n));
  return lines;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Two records and a third after El_Fin, as the scan must see them.
const std::vector<std::string> SmallCatalogue = {
    "R#001", "<<< Disk Drives >>>", "Floppy and hard", "Simpre",
    "R#002", "<<< Modem Cards >>>", "14400 bps", "Fax and data", "Voice", "Simpre",
    "El_Fin",
    "R#003", "<<< Toners >>>", "Black", "Blue", "Simpre",
};

class KeywordSearchTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    DoorInfo.UpperCaseInput = 1;
    DoorInfo.NodeNumber = 1;
    BuildSeparatorLine();
    SetSharingRetry(0, 0);
  }
  void TearDown() override {
    SetSharingRetry(3, 1);
    if (DoorInfo.BaudRate != 1) {  // every key the caller typed was an answer
      int left = 0;
      RemoteCharCount(left);
      EXPECT_EQ(left, 0);
    }
    KitTest::TearDown();
  }
  static void WriteCatalogue(const std::vector<std::string>& lines) {
    std::ofstream(ProductFileName, std::ios::binary) << CrLf(lines);
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // What the caller received after the search screen's prompt, the prompt and the
  // typed word included.
  std::string AfterSelection(const std::string& sent, size_t which = 0) {
    size_t at = 0;
    for (size_t n = 0; n <= which; ++n) {
      at = sent.find(Colour(15) + SelectionPrompt, n == 0 ? 0 : at + 1);
      if (at == std::string::npos) return "(no selection prompt)";
    }
    return sent.substr(at);
  }
  std::string Searching(const std::string& word) {
    return Cls() + Nl(9) + Centred("Please Stand By, Looking For " + word, 9);
  }
  std::string Entry(const std::string& word, const std::vector<std::string>& lines) {
    std::string bytes = Cls() + Nl(2) +
                        Centred("Showing Products Related To The KeyWord: " + word, 12) + Nl();
    for (const std::string& line : lines) bytes += Line(line, 10);
    return bytes + Nl();
  }
  static std::string TagFileBytes(const std::vector<std::vector<std::string>>& entries,
                                  bool header) {
    std::string bytes = header ? CrLf(TagFileHeader()) : "";
    for (const auto& entry : entries) {
      std::vector<std::string> lines = {entry[0], " "};
      lines.insert(lines.end(), entry.begin() + 1, entry.end());
      lines.push_back(" ");
      bytes += CrLf(lines);
    }
    return bytes;
  }
};

TEST_F(KeywordSearchTest, SearchScreenToAPlainCaller) {
  StartRemoteRun(0);
  WriteCatalogue(SmallCatalogue);
  line.Type("q\r");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  auto centred = [](const std::string& text) {
    return std::string((80 - text.size()) / 2 - 1, ' ') + text + "\r\n";
  };
  std::string expected = Nl(25) + Nl(2) +
      centred("You May Search The Product Data Base For Key Words Pertaining To") +
      centred("The Product You Wish Information About.  Not Case Sensitive.") + Nl() +
      "The Following Are Valid Words You May Use For Your Search!" + Nl(2) +
      SeparatorLine + Nl(2) +
      centred("Information        Membership         Modem         Floppy Drive") +
      centred("Hard Drive         CD Rom             Tape            Controller") +
      centred("Video              Keyboard           Computer            Copier") +
      centred("Toners             Service            Programs          Software") + Nl() +
      SeparatorLine + Nl(3) +
      "Type In The Product You Wish To Search For Or < Q > To Quit " + Nl(2) +
      SelectionPrompt + "q" + Nl();
  EXPECT_EQ(CallerReceived(), expected);
}

TEST_F(KeywordSearchTest, SearchScreenRowsAndColoursOnTheConsole) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  line.Type("Q\r");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  struct Row {
    int row;
    std::string text;
    int column, colour;
  };
  const Row rows[] = {
      {3, "You May Search The Product Data Base For Key Words Pertaining To", 8, 10},
      {4, "The Product You Wish Information About.  Not Case Sensitive.", 10, 10},
      {6, "The Following Are Valid Words You May Use For Your Search!", 1, 11},
      {8, SeparatorLine, 1, 15},
      {10, "Information        Membership         Modem         Floppy Drive", 8, 10},
      {13, "Toners             Service            Programs          Software", 8, 10},
      {15, SeparatorLine, 1, 15},
      {18, "Type In The Product You Wish To Search For Or < Q > To Quit", 1, 11},
      {20, SelectionPrompt + "Q", 1, 15},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ScreenRowTrimmed(r.row), std::string(r.column - 1, ' ') + r.text) << r.row;
    EXPECT_EQ(CellColour(r.row, r.column), r.colour) << r.row;
  }
  EXPECT_EQ(CellColour(6, 2), 13);    // small letters of a highlighted line, never 10
  EXPECT_EQ(CellColour(18, 47), 15);  // its brackets
  EXPECT_EQ(CallerReceived().rfind(Cls(), 0), 0u);
}

TEST_F(KeywordSearchTest, EachWordShowsItsFirstEntryByteForByte) {
  struct Case {
    const char* what;
    std::vector<std::string> catalogue;
    std::string typed, word;
    std::vector<std::string> shown;  // the match, then its entry
  };
  std::vector<std::string> twenty = Joined({{"R#001", "<<< Modem Long >>>"},
                                            Numbered("desc ", 1, 20), {"Simpre"}});
  const Case cases[] = {
      {"lower-case modem finds the title", SmallCatalogue, "modem", "MODEM",
       {"<<< Modem Cards >>>", "14400 bps", "Fax and data", "Voice"}},
      {"a beginning of the title", SmallCatalogue, "Dis", "DIS",
       {"<<< Disk Drives >>>", "Floppy and hard", "Simpre", "R#002", "<<< Modem Cards >>>",
        "14400 bps", "Fax and data", "Voice"}},
      {"PRE matches Simpre", SmallCatalogue, "pre", "PRE",
       {"Simpre", "R#002", "<<< Modem Cards >>>", "14400 bps", "Fax and data", "Voice"}},
      {"the empty word matches the first line", SmallCatalogue, "", "",
       {"R#001", "<<< Disk Drives >>>", "Floppy and hard"}},
      {"after El_Fin", SmallCatalogue, "TONER", "TONER",
       {"<<< Toners >>>", "Black", "Blue"}},
      {"two entry lines", {"<<< Modem", "one", "two", "Simpre", "more"}, "MODEM", "MODEM",
       {"<<< Modem", "one", "two"}},
      {"sixteen of twenty lines", twenty, "MODEM", "MODEM",
       Joined({{"<<< Modem Long >>>"}, Numbered("desc ", 1, 16)})},
      {"the file ends inside the entry", {"<<< Modem", "one"}, "MODEM", "MODEM",
       {"<<< Modem", "one"}},
  };
  StartRemoteRun(1);
  for (const Case& c : cases) {
    WriteCatalogue(c.catalogue);
    line.Type(c.typed + "\rQ\r");
    EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned) << c.what;
    EXPECT_EQ(AfterSelection(CallerReceived()),
              Prompt(SelectionPrompt, 15, c.typed) + Searching(c.word) +
                  Entry(c.word, c.shown) + Prompt(EntryPrompt, 12, "Q"))
        << c.what;
    auto last = FindOnScreen(c.shown.back());
    EXPECT_EQ(last.second, 1) << c.what;
    EXPECT_EQ(CellColour(last.first, 1), 10) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(TagFileName()));
}

TEST_F(KeywordSearchTest, NoMatchSaysSoThenShowsTheSearchScreenAgain) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  line.Type("ODEM\rQ\r");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  std::string sent = CallerReceived();
  std::string sorry = "Sorry, Can't Find ODEM!";
  size_t erased = (80 - sorry.size()) / 2 - 1 + sorry.size();
  std::string erase;
  for (size_t n = 0; n < erased; ++n) erase += "\b \b";
  std::string expected = Prompt(SelectionPrompt, 15, "ODEM") + Searching("ODEM") + Cls() +
                         Nl(9) + Centred(sorry, 12, false) + erase + Cls() + Cls() + Nl(2);
  EXPECT_EQ(AfterSelection(sent).substr(0, expected.size()), expected);
  EXPECT_EQ(AfterSelection(sent, 1), Prompt(SelectionPrompt, 15, "Q"));
}

// The word keeps what the caller typed, but neither its echo nor the screens
// that quote it ("Looking For", "Can't Find", the entry's head) send a control
// byte or a sequence back: to the caller's stream and to the console alike.
TEST_F(KeywordSearchTest, HostileBytesInTheWordAreNeverSentBack) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::string typed, echoed, shown;
  } cases[] = {
      {"BEL", "mo\x07" "dem", "modem", "MODEM"},
      {"SO, NUL, FF", "x\x0e" + nul + "\x0cy", "xy", "XY"},
      {"clear screen", "x\x1b[2Jy", "xy", "XY"},
      {"terminal reset", "x\x1b" "cy", "xy", "XY"},
      {"window title", "x\x1b]0;X\x07y", "xy", "XY"},
      {"cursor keys", "x\x1b[A\x1bODy", "xy", "XY"},
      {"CP437 letters", "\x82t\xe9", "\x82t\xe9", "\x82T\xe9"},
      {"Escape then Enter at once", "xy\x1b", "xy", "XY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VideoReset();
    TerminalStart();
    line.Type(c.typed + "\rQ\r");
    EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
    std::string sorry = "Sorry, Can't Find " + c.shown + "!";
    std::string expected = Prompt(SelectionPrompt, 15, c.echoed) + Searching(c.shown) + Cls() +
                           Nl(9) + Centred(sorry, 12, false);
    std::string sent = AfterSelection(CallerReceived());
    EXPECT_EQ(sent.substr(0, expected.size()), expected);
    EXPECT_EQ(AfterSelection(sent, 1), Prompt(SelectionPrompt, 15, "Q"));
  }
}

TEST_F(KeywordSearchTest, MoreGoesOnAfterTheEntryFromTheSeventeenthLine) {
  StartRemoteRun(1);
  WriteCatalogue(Joined({{"R#001", "<<< Modem Long >>>"}, Numbered("desc ", 1, 16),
                         {"    Modem seventeen"}, Numbered("desc ", 18, 20), {"Simpre"}}));
  line.Type("MODEM\rM\rM\rQ\r");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  std::string sent = CallerReceived();
  std::string second = Entry("MODEM", Joined({{"    Modem seventeen"}, Numbered("desc ", 18, 20)})) +
                       Prompt(EntryPrompt, 12, "M");
  size_t at = sent.find(second);
  ASSERT_NE(at, std::string::npos);
  // Nothing further matches: the search screen comes back after the not-found text.
  EXPECT_NE(sent.find("Sorry, Can't Find MODEM!", at), std::string::npos);
  EXPECT_EQ(AfterSelection(sent, 1), Prompt(SelectionPrompt, 15, "Q"));
}

TEST_F(KeywordSearchTest, QuitOrBlankReturnsAtEitherPrompt) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  for (const char* answer : {"Q", "q", " "}) {
    line.Type(std::string(answer) + "\r");
    EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned) << answer;
    EXPECT_EQ(AfterSelection(CallerReceived()), Prompt(SelectionPrompt, 15, answer)) << answer;
    line.Type("MODEM\r" + std::string(answer) + "\r");
    EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned) << answer;
    std::string sent = CallerReceived();
    EXPECT_EQ(sent.substr(sent.size() - Prompt(EntryPrompt, 12, answer).size()),
              Prompt(EntryPrompt, 12, answer))
        << answer;
  }
  EXPECT_FALSE(std::filesystem::exists(TagFileName()));
}

TEST_F(KeywordSearchTest, MatchOnTheLastLineReturnsWithoutShowingAnything) {
  StartRemoteRun(1);
  WriteCatalogue({"R#001", "<<< Disk >>>", "a", "Simpre", "<<< Modem at the end"});
  line.Type("MODEM\r");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  EXPECT_EQ(AfterSelection(CallerReceived()),
            Prompt(SelectionPrompt, 15, "MODEM") + Searching("MODEM"));
}

TEST_F(KeywordSearchTest, MissingCatalogueIsReportedAndTheStoreGoesOn) {
  StartRemoteRun(1);
  line.Type("MODEM\r");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  EXPECT_EQ(AfterSelection(CallerReceived()),
            Prompt(SelectionPrompt, 15, "MODEM") + Searching("MODEM") + Cls() + Nl(9) +
                Centred("QUINTARO.DAT: cannot open: No such file or directory", 12));
}

TEST_F(KeywordSearchTest, TagAnswersWriteTheEntryAndTheHeadOncePerNewFile) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  const std::vector<std::string> disk = {"<<< Disk Drives >>>", "Floppy and hard", "Simpre",
                                         "R#002", "<<< Modem Cards >>>", "14400 bps",
                                         "Fax and data", "Voice"};
  const std::vector<std::string> toner = {"<<< Toners >>>", "Black", "Blue"};
  // Enter alone tags, so does any answer but M, Q and a blank; M after a tag
  // scans on (here to no further match, so the search screen comes back).
  line.Type("D\r\rMTONER\rT\rXQ");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  std::string sent = CallerReceived();
  EXPECT_NE(sent.find(Prompt(EntryPrompt, 12, "") + Cls() + Nl(9) +
                      Prompt(AfterTagPrompt, 12, "M") + Cls() + Nl(9) +
                      Centred("Sorry, Can't Find D!", 12, false)),
            std::string::npos);
  std::string invalid = "Invalid Input Press < M > Or < Q >";
  std::string erase;
  for (size_t n = 0; n < invalid.size(); ++n) erase += "\b \b";
  EXPECT_EQ(sent.substr(sent.find(Prompt(EntryPrompt, 12, "T"))),
            Prompt(EntryPrompt, 12, "T") + Cls() + Nl(9) + Prompt(AfterTagPrompt, 12, "X") +
                Line(invalid, 12, false) + erase + Prompt(AfterTagPrompt, 12, "Q"));
  EXPECT_EQ(Read("Quintar1.TXT"), TagFileBytes({disk, toner}, true));
  std::string head = Read("Quintar1.TXT").substr(0, CrLf(TagFileHeader()).size());
  EXPECT_EQ(head, "Products Available From Vorlane Services\r\n" + VendorBoxLine + "\r\n" +
                      VendorCityLine + "\r\nPhone " + VendorPhone + "\r\n" + VendorOwner +
                      ", Owner\r\n \r\nThis Information Sent To TEST CALLER, On " +
                      ClockDateText() + ", From Quintaro.\r\n \r\n");
  // A later run on the node appends below, without a new head.
  line.Type("TONER\rT\rQ");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  EXPECT_EQ(Read("Quintar1.TXT"), TagFileBytes({disk, toner, toner}, true));
}

// The head is due when the file is empty under the lock, whoever left it empty
// (a run killed between creating the file and writing it leaves one).
TEST_F(KeywordSearchTest, TagFileIsTheNodesOwnAndAnExistingEmptyOneGetsTheHead) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  const std::vector<std::string> toner = {"<<< Toners >>>", "Black", "Blue"};
  DoorInfo.NodeNumber = 3;
  DoorInfo.UserName = "  ANNA BELL";
  line.Type("TONER\rT\rQ");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  EXPECT_EQ(Read("Quintar3.TXT"), TagFileBytes({toner}, true));
  EXPECT_NE(Read("Quintar3.TXT").find("Sent To ANNA BELL, On "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("Quintar1.TXT"));
  DoorInfo.NodeNumber = 12;
  std::ofstream("QUINTAR12.TXT").close();  // found in any letter case
  line.Type("TONER\rT\rQ");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  EXPECT_EQ(Read("QUINTAR12.TXT"), TagFileBytes({toner}, true));
  EXPECT_FALSE(std::filesystem::exists("Quintar12.TXT"));
}

// Runs on one node number at once (local runs of several users, say) share a tag
// file: the head comes once, however many found no file, and entries stay whole.
TEST_F(KeywordSearchTest, RunsTaggingIntoOneFileAtOnceWriteOneHeadAndWholeEntries) {
  StartLocalRun();
  constexpr int Runs = 6, Tags = 15;
  SetSharingRetry(400, 1);  // up to 20 s: a busy machine may hold a writer off
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int run = 0; run < Runs; ++run) {
    pid_t child = fork();
    if (child == 0) {
      close(start[1]);
      char go;
      if (read(start[0], &go, 1) != 0) _exit(30);  // all start when the pipe closes
      std::vector<std::string> entry(16, std::string(70, static_cast<char>('a' + run)));
      for (int tag = 0; tag < Tags; ++tag) {
        KeyboardPush("Q");
        if (TagEntry("<<< Run " + std::to_string(run), entry)) _exit(31);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::string all = Read("Quintar1.TXT");
  std::string head = CrLf(TagFileHeader());
  ASSERT_EQ(all.substr(0, head.size()), head);
  all.erase(0, head.size());
  std::map<char, int> perRun;
  const size_t entrySize = TagFileBytes({{"<<< Run 0", std::string(70, 'a')}}, false).size() +
                           15 * 72;
  ASSERT_EQ(all.size(), Runs * Tags * entrySize);
  for (size_t at = 0; at < all.size(); at += entrySize) {
    char run = all[at + 8];
    std::vector<std::string> entry = {"<<< Run " + std::string(1, run)};
    for (int n = 0; n < 16; ++n) entry.emplace_back(70, static_cast<char>('a' + run - '0'));
    EXPECT_EQ(all.substr(at, entrySize), TagFileBytes({entry}, false)) << "entry at " << at;
    ++perRun[run];
  }
  for (int run = 0; run < Runs; ++run) EXPECT_EQ(perRun['0' + run], Tags) << run;
}

// The screen after a failed tag: the reason in light red, then the usual prompt.
void ExpectTagFailureShown(const std::string& sent, const std::string& reason) {
  EXPECT_EQ(sent.substr(sent.find(Prompt(EntryPrompt, 12, "T"))),
            Prompt(EntryPrompt, 12, "T") + Cls() + Nl(9) +
                Line("This Entry Was Not Tagged! " + reason, 12) + Nl() +
                Prompt(AfterTagPrompt, 12, "Q"));
}

TEST_F(KeywordSearchTest, FullDiskLeavesTheTagFileAsItWasAndSaysSo) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  std::ofstream("Quintar1.TXT", std::ios::binary) << std::string(60, 'a');
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 80;  // part of the entry would fit
  line.Type("MODEM\rT\rQ");
  setrlimit(RLIMIT_FSIZE, &limited);
  int ended = RunUntilEnd(KeywordSearch);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(ended, KitReturned);
  ExpectTagFailureShown(CallerReceived(), "Quintar1.TXT: cannot write: File too large");
  EXPECT_EQ(Read("Quintar1.TXT"), std::string(60, 'a'));
  auto at = FindOnScreen("This Entry Was Not Tagged!");
  EXPECT_EQ(at.first, 10);
  EXPECT_EQ(CellColour(at.first, 1), 12);
}

TEST_F(KeywordSearchTest, TagFileLockedByAnotherNodeIsLeftAlone) {
  StartRemoteRun(1);
  WriteCatalogue(SmallCatalogue);
  std::ofstream("Quintar1.TXT", std::ios::binary) << "kept\r\n";
  LockHolder otherNode("Quintar1.TXT", F_WRLCK);
  ASSERT_TRUE(otherNode.Locked());
  line.Type("MODEM\rT\rQ");
  EXPECT_EQ(RunUntilEnd(KeywordSearch), KitReturned);
  otherNode.Release();
  ExpectTagFailureShown(CallerReceived(), "Quintar1.TXT is locked by another node");
  EXPECT_EQ(Read("Quintar1.TXT"), "kept\r\n");
  EXPECT_EQ(LoggedTexts(),
            std::vector<std::string>{"Entry not tagged: Quintar1.TXT is locked by another node"});
}

// Run as root, the read-only folder is tried by a child that gave up root.
TEST_F(KeywordSearchTest, ReadOnlyFolderCreatesNothingAndSaysSo) {
  StartLocalRun();
  WriteCatalogue(SmallCatalogue);
  std::filesystem::create_directory("ro");
  std::filesystem::copy_file(ProductFileName, "ro/" + ProductFileName);
  chmod("ro", 0555);
  chmod(".", 0755);
  chmod(("ro/" + ProductFileName).c_str(), 0644);
  auto tagInFolder = [this]() -> int {
    if (chdir("ro") != 0) return 10;
    KeyboardPush("M");
    KeyboardPush("O");
    KeyboardPush("D");
    KeyboardPush("\r");
    KeyboardPush("T");
    KeyboardPush("\r");
    KeyboardPush("Q");
    int ended = RunUntilEnd(KeywordSearch);
    int back = chdir("..");
    if (ended != KitReturned || back != 0) return 11;
    auto at = FindOnScreen("This Entry Was Not Tagged! Quintar1.TXT: cannot open: Permission denied");
    if (at.first != 10 || CellColour(at.first, 1) != 12) return 12;
    if (!ScreenContains(AfterTagPrompt + "Q")) return 13;
    return 0;
  };
  EXPECT_EQ(AsUnprivilegedUser(tagInFolder), 0);
  EXPECT_FALSE(std::filesystem::exists("ro/Quintar1.TXT"));
  chmod("ro", 0755);
}

}  // namespace
