// The message to the vendor: the head lines and their padding, the caller's
// bytes and the console's cells of the screens, the bytes MESSAGE.TXT gains for
// each way a message ends, and saves that fail (full disk, read-only folder, a
// lock that is never let go) leaving the file as it was.
#include "store/enter_message.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "door/dos/dos_files_lock.h"
#include "door/dos/test_processes.h"
#include "door/terminal/kit_test_fixture.h"
#include "store/message_file.h"
#include "store/message_texts.h"

namespace {

const std::string SubjectPrompt = "Please Enter Subject For Message You Are Sending: ";
const std::string DecisionPrompt =
    "Press < Q > To Goto Main Menu < R > To Start Over < S > Save To This Message!";
const std::string Reminder = "Enter Your Message Now, Type End To Quit!";
const std::string Bar = std::string(21, '\xcd') + "< Type End And Press Enter To Quit >" +
                        std::string(21, '\xcd');
const std::string From = "From : MARTIN KEELE, Calling Vorlane BBS Node  1";
const std::string To = "To: Dale Harrow, Vorlane Store";
const std::string Dear = "Dear Dale,";

std::string Colour(int colour) {
  static const char* const codes[16] = {
      "\x1b[0;30m",   "\x1b[0;34m",   "\x1b[0;32m",   "\x1b[0;36m",
      "\x1b[0;31m",   "\x1b[0;35m",   "\x1b[0;33m",   "\x1b[0;37m",
      "\x1b[0;1;30m", "\x1b[0;1;34m", "\x1b[0;1;32m", "\x1b[0;1;36m",
      "\x1b[0;1;31m", "\x1b[0;1;35m", "\x1b[0;1;33m", "\x1b[0;1;37m"};
  return codes[colour];
}

// What the caller receives for a prompt answered with typed + Enter: the prompt
// in its colour, the echo colour (set, then set again for the text so far), the
// echo, and the line end.
std::string Prompted(const std::string& prompt, const std::string& typed) {
  return Colour(10) + prompt + Colour(11) + Colour(11) + typed + "\r\n";
}

const std::string NineLineEnds = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n";

// A text centred from column 1: padded up to column (80 - length) / 2.
std::string Centred(const std::string& text) {
  return std::string((80 - text.size()) / 2 - 1, ' ') + text;
}

std::string Line(int colour, const std::string& text) { return Colour(colour) + text + "\r\n"; }

std::string Header(const std::string& time, const std::string& subject, int blanks) {
  return "Sent On: 03-14-2026 At: " + time + std::string(blanks, ' ') +
         "Message Subject : " + subject;
}

std::string Record(const std::string& header, const std::vector<std::string>& lines) {
  std::string bytes = " \r\n" + From + "\r\n" + header + "\r\n" + Bar + "\r\n" + Dear + "\r\n";
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes + " \r\n \r\n";
}

// The caller's bytes with every colour sequence taken out.
std::string WithoutColours(const std::string& bytes) {
  std::string text;
  for (size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\x1b') {
      at = bytes.find('m', at);
      if (at == std::string::npos) break;
      continue;
    }
    text += bytes[at];
  }
  return text;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class EnterMessageTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // A frozen clock on a known day.
    ClockSet("2026-03-14T12:00:00");
    ClockSetManual(KitTestNoon);
    DoorInfo.UpperCaseInput = 1;
    DoorInfo.UserName = "  MARTIN KEELE";
    DoorInfo.BbsName = "Vorlane BBS";
    DoorInfo.SysopName = "Dale Harrow";
    DoorInfo.SysopFirstName = "Dale";
    DoorInfo.NodeNumber = 1;
    SetSharingRetry(3, 1);
  }
  void TearDown() override {
    SetSharingRetry(3, 1);
    KitTest::TearDown();
  }

  // The keys go in at the local keyboard; the caller's bytes show the echo.
  int Enter(const std::string& keys) {
    KeyboardPush(keys);
    return RunUntilEnd(EnterMessage);
  }
  static std::string File() {
    std::ifstream in(MessageFileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteFile(const std::string& bytes) {
    std::ofstream(MessageFileName, std::ios::binary) << bytes;
  }
};

TEST_F(EnterMessageTest, HeaderRunKeepsTheSubjectAtColumn78) {
  struct Case {
    std::string subject;
    bool given;
    int blanks;
    size_t length;
  };
  const Case cases[] = {
      {"None", false, 23, 77},
      {"NONE", true, 24, 78},  // a subject that reads NONE is a subject
      {"A", true, 27, 78},
      {"PRICES", true, 22, 78},
      {"ABCDEFGHIJKLMNOPQRST", true, 8, 78},
  };
  for (const Case& c : cases) {
    MessageDraft draft;
    draft.SubjectText = c.subject;
    draft.SubjectGiven = c.given;
    draft.SentDate = "03-14-2026";
    draft.SentTime = "09:05:07";
    std::string header = HeaderLine(draft);
    EXPECT_EQ(header, Header("09:05:07", c.subject, c.blanks)) << c.subject;
    EXPECT_EQ(header.size(), c.length) << c.subject;
  }
  EXPECT_EQ(BarLine, Bar);
  EXPECT_EQ(BarLine.size(), 78u);
}

TEST_F(EnterMessageTest, FromLineNamesTheCallerTheBbsAndTheNode) {
  struct Case {
    const char* user;
    float node;
    const char* from;
  };
  const Case cases[] = {
      {"  MARTIN KEELE", 1, "From : MARTIN KEELE, Calling Vorlane BBS Node  1"},
      {"ANNA BELL", 12, "From : ANNA BELL, Calling Vorlane BBS Node  12"},
  };
  for (const Case& c : cases) {
    DoorInfo.UserName = c.user;
    DoorInfo.NodeNumber = c.node;
    EXPECT_EQ(FromLine(), c.from);
  }
  EXPECT_EQ(ToLine(), To);
  EXPECT_EQ(DearLine(), Dear);
}

TEST_F(EnterMessageTest, SavedMessageReachesTheCallerByteForByteAndTheFile) {
  StartRemoteRun(1);
  ASSERT_EQ(Enter("prices\rHello there\r\rend\rs"), KitReturned);

  // The 3-second reminder moved the frozen clock on; the time sent is the first
  // screen's, the date the one taken after the subject.
  std::string first = Header("12:00:00", "None", 23);
  std::string saved = Header("12:00:00", "PRICES", 22);
  EXPECT_EQ(File(), Record(saved, {"HELLO THERE", ""}));

  std::string head = "\x1b[2J\x1b[H\r\n" + Line(12, From) + Line(15, To) + Line(9, first) + "\r\n\r\n" +
                     Prompted(SubjectPrompt, "prices") + "\x1b[2J\x1b[H\r\n" + Line(12, From) +
                     Line(15, To);
  std::string erase;
  for (size_t i = 0; i < Reminder.size(); ++i) erase += "\b \b";
  std::string tail = Line(15, Bar) + Line(10, Dear) + Colour(12) + Reminder + erase +
                     Prompted("1>", "Hello there") + Prompted("2>", "") + Prompted("3>", "end") +
                     Prompted(DecisionPrompt, "s") + "\x1b[2J\x1b[H" + NineLineEnds + Colour(12) +
                     Centred("Saving Your Message Now!") + "\x1b[2J\x1b[H";
  std::string sent = CallerReceived();
  ASSERT_EQ(sent.substr(0, head.size()), head);
  ASSERT_GE(sent.size(), head.size() + tail.size());
  EXPECT_EQ(sent.substr(sent.size() - tail.size()), tail);
  // Between them the header in the highlighter's colours: a colour before every
  // character, then the line end.
  std::string highlighted = sent.substr(head.size(), sent.size() - head.size() - tail.size());
  EXPECT_EQ(WithoutColours(highlighted), saved + "\r\n");
  EXPECT_EQ(Count(highlighted, "\x1b["), saved.size());
  EXPECT_EQ(highlighted.find(Colour(10)), std::string::npos);
}

TEST_F(EnterMessageTest, DroppedMessageStaysOnTheConsoleAndWritesNothing) {
  StartRemoteRun(1);
  ASSERT_EQ(Enter("prices\rline one\rend\rq"), KitReturned);
  EXPECT_FALSE(std::filesystem::exists(MessageFileName));
  EXPECT_EQ(CallerReceived().find("Saving"), std::string::npos);
  // Q goes straight back: the message screen is still on the console.
  struct Row {
    int row;
    std::string text;
    int colour;
  };
  const Row rows[] = {
      {2, From, 12},
      {3, To, 15},
      {5, Bar, 15},
      {6, Dear, 10},
      {7, "1>line one", 10},  // echoed as typed, saved upper-cased
      {8, "2>end", 10},
      {9, DecisionPrompt + "q", 10},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ScreenRowTrimmed(r.row), r.text) << r.row;
    EXPECT_EQ(CellColour(r.row, 1), r.colour) << r.row;
  }
  EXPECT_EQ(CellChar(5, 1), '\xcd');
  EXPECT_EQ(ScreenRowTrimmed(4), Header("12:00:00", "PRICES", 22));
  for (int column = 1; column <= 78; ++column) EXPECT_NE(CellColour(4, column), 10) << column;
  EXPECT_EQ(CellColour(7, 3), 11);  // the answer in the echo colour
  EXPECT_EQ(ScreenRowTrimmed(10), "");
}

TEST_F(EnterMessageTest, HowTheTextEndsDecidesTheLinesSaved) {
  std::string fifteen, fifteenUpper;
  std::vector<std::string> fifteenLines;
  for (int n = 1; n <= 15; ++n) {
    fifteen += "line " + std::to_string(n) + "\r";
    fifteenLines.push_back("LINE " + std::to_string(n));
  }
  struct Case {
    const char* what;
    std::string keys;
    std::string subject;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"End on line 1", "a\rEnd\rS", "A", {}},
      {"end on line 3", "a\rfirst\rsecond\rend\rS", "A", {"FIRST", "SECOND"}},
      {"eNd in any case", "a\rone\reNd\rS", "A", {"ONE"}},
      {"END with a blank is text", "a\r end\rEND\rS", "A", {" END"}},
      {"empty lines kept", "a\r\rmiddle\r\rend\rS", "A", {"", "MIDDLE", ""}},
      {"15 lines, then the decision at once", "a\r" + fifteen + "S", "A", fifteenLines},
      {"any other key saves", "a\rkept\rend\rx", "A", {"KEPT"}},
      {"subject of 20, more typed", "abcdefghijklmnopqrstuvwxyz\rend\rS",
       "ABCDEFGHIJKLMNOPQRST", {}},
      {"empty subject asks again", "\r\rsub\rend\rS", "SUB", {}},
      {"empty decision asks again", "a\rend\r\r\rS", "A", {}},
  };
  StartLocalRun();
  for (const Case& c : cases) {
    std::filesystem::remove(MessageFileName);
    ClockSetManual(KitTestNoon);
    ASSERT_EQ(Enter(c.keys), KitReturned) << c.what;
    EXPECT_EQ(KeyboardRead(), "") << c.what;
    int blanks = 28 - static_cast<int>(c.subject.size());
    EXPECT_EQ(File(), Record(Header("12:00:00", c.subject, blanks), c.lines)) << c.what;
  }
}

TEST_F(EnterMessageTest, PromptsThatAnEmptyAnswerRepeats) {
  StartRemoteRun(1);
  ASSERT_EQ(Enter("\rsub\rend\r\rS"), KitReturned);
  std::string sent = CallerReceived();
  EXPECT_EQ(Count(sent, Prompted(SubjectPrompt, "")), 1u);
  EXPECT_EQ(Count(sent, Prompted(SubjectPrompt, "sub")), 1u);
  EXPECT_EQ(Count(sent, Prompted(DecisionPrompt, "")), 1u);
  EXPECT_EQ(Count(sent, Prompted(DecisionPrompt, "S")), 1u);
}

TEST_F(EnterMessageTest, StartOverDropsTheTextAndShowsNoneAgain) {
  StartRemoteRun(1);
  ASSERT_EQ(Enter("first\rdiscard me\rend\rr" "second\rkeep\rend\rS"), KitReturned);
  std::string sent = WithoutColours(CallerReceived());
  // Each round's first screen shows "None"; the second round's time is taken
  // after the first round's 3-second reminder.
  EXPECT_NE(sent.find(Header("12:00:00", "None", 23) + "\r\n"), std::string::npos);
  EXPECT_NE(sent.find(Header("12:00:03", "None", 23) + "\r\n"), std::string::npos);
  EXPECT_EQ(File(), Record(Header("12:00:03", "SECOND", 22), {"KEEP"}));
}

// What a caller types that is not text never reaches MESSAGE.TXT, where the
// vendor's terminal would act on it, and is not echoed either: the subject and
// the line each keep the text around it and nothing else.
TEST_F(EnterMessageTest, CallersControlBytesAndSequencesReachNeitherTheFileNorTheEcho) {
  const struct {
    const char* what;
    std::string typed;   // typed between "x" and "y"
    std::string echoed;  // what the caller sees of it
  } cases[] = {
      {"window title", "\x1b]0;TITLE\x07", ""},
      {"title ended by ST", "\x1b]2;TITLE\x1b\\", ""},
      {"clear screen", "\x1b[2J", ""},
      {"cursor key", "\x1b[D", ""},
      {"NUL, BEL, form feed, shift-out", std::string("\0\x07\x0c\x0e", 4), ""},
      {"bare LF forging a header", "\nFrom : SYSOP", "From : SYSOP"},
      {"CP437 letters stay", "\x82\x81\xdb", "\x82\x81\xdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(MessageFileName);
    ClockSetManual(KitTestNoon);
    StartRemoteRun(1);
    line.Type("x" + c.typed + "y\r" + "a" + c.typed + "b\r" + "end\r" + "s");
    ASSERT_EQ(RunUntilEnd(EnterMessage), KitReturned);
    std::string kept = c.echoed;
    for (char& ch : kept) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    const std::string subject = "X" + kept + "Y";
    EXPECT_EQ(File(), Record(Header("12:00:00", subject, 28 - static_cast<int>(subject.size())),
                             {"A" + kept + "B"}));
    std::string sent = CallerReceived();
    EXPECT_NE(sent.find(Prompted(SubjectPrompt, "x" + c.echoed + "y")), std::string::npos);
    EXPECT_NE(sent.find(Prompted("1>", "a" + c.echoed + "b")), std::string::npos);
    EXPECT_EQ(sent.find("\x1b]"), std::string::npos);
    EXPECT_EQ(sent.find('\x07'), std::string::npos);
    EXPECT_EQ(sent.find('\x0e'), std::string::npos);
  }
}

TEST_F(EnterMessageTest, MessagesAreAppendedOneAfterTheOther) {
  StartLocalRun();
  WriteFile("earlier\r\n");
  ASSERT_EQ(Enter("one\rfirst\rend\rS"), KitReturned);
  ClockSetManual(KitTestNoon + 60);
  ASSERT_EQ(Enter("two\rsecond\rend\rS"), KitReturned);
  EXPECT_EQ(File(), "earlier\r\n" + Record(Header("12:00:00", "ONE", 25), {"FIRST"}) +
                        Record(Header("12:01:00", "TWO", 25), {"SECOND"}));
}

// What a run in a child process left behind: whether EnterMessage returned,
// the caller's bytes and the console's rows with the colour of their first
// text cell.
struct ChildRun {
  bool returned = false;
  std::string sent;
  std::vector<std::string> rows;
  std::vector<int> colours;
};

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  return bytes;
}

int FirstTextColour(int row) {
  std::string text = KitTest::ScreenRow(row);
  size_t at = text.find_first_not_of(' ');
  return at == std::string::npos ? 0 : KitTest::CellColour(row, static_cast<int>(at) + 1);
}

class MessageSaveFailureTest : public EnterMessageTest {
 protected:
  void SetUp() override {
    EnterMessageTest::SetUp();
    StartRemoteRun(1);
  }

  // Runs EnterMessage in a child after restrict() (a file-size limit, another
  // user), so the restriction ends with the child.
  ChildRun RunInChild(const std::function<void()>& restrict) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      restrict();
      KeyboardPush(keys_);
      std::string report(1, RunUntilEnd(EnterMessage) == KitReturned ? 'r' : 'e');
      std::string sent = CallerReceived();
      report += std::to_string(sent.size()) + "\n" + sent;
      for (int row = 1; row <= 25; ++row)
        report += ScreenRow(row) + static_cast<char>('a' + FirstTextColour(row));
      (void)!write(pipeFds[1], report.data(), report.size());
      _exit(0);
    }
    close(pipeFds[1]);
    std::string report = ReadAll(pipeFds[0]);
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    ChildRun run;
    size_t newline = report.find('\n');
    if (report.empty() || newline == std::string::npos) return run;
    run.returned = report[0] == 'r';
    size_t length = std::stoul(report.substr(1, newline - 1));
    run.sent = report.substr(newline + 1, length);
    for (size_t at = newline + 1 + length; at + 81 <= report.size(); at += 81) {
      run.rows.push_back(report.substr(at, 80));
      run.colours.push_back(report[at + 80] - 'a');
    }
    return run;
  }

  // The notice on row 10 and the reason on row 11, centred and light red on
  // both screens; EnterMessage went back to the menu.
  void ExpectNotSaved(const ChildRun& run, const std::string& reason) {
    ASSERT_TRUE(run.returned);
    ASSERT_EQ(run.rows.size(), 25u);
    EXPECT_EQ(run.rows[9].substr(0, Centred(Notice).size()), Centred(Notice));
    EXPECT_EQ(run.rows[10].substr(0, Centred(reason).size()), Centred(reason));
    EXPECT_EQ(run.colours[9], 12);
    EXPECT_EQ(run.colours[10], 12);
    EXPECT_NE(run.sent.find("\x1b[2J\x1b[H" + NineLineEnds + Line(12, Centred(Notice)) + Colour(12) +
                            Centred(reason)),
              std::string::npos)
        << run.sent;
    EXPECT_EQ(run.sent.find("Saving Your Message Now!"), std::string::npos);
  }

  const std::string Notice = "Sorry, Your Message Could Not Be Saved!";
  const std::string keys_ = "full\rsome text that would not fit\rend\rS";
};

TEST_F(MessageSaveFailureTest, FullDiskLeavesTheEarlierMessagesWhole) {
  const std::string earlier = Record(Header("11:00:00", "EARLIER", 21), {"OLD"});
  WriteFile(earlier);
  // Room for part of the new message: that part must not stay.
  const rlim_t limit = earlier.size() + 100;
  ChildRun run = RunInChild([limit] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{limit, limit};
    setrlimit(RLIMIT_FSIZE, &small);
  });
  ExpectNotSaved(run, "MESSAGE.TXT: cannot write: File too large");
  EXPECT_EQ(File(), earlier);
}

// A MESSAGE.TXT that is a link to nothing, to itself or to a device: the save
// fails at once with the reason, nothing is created or written through the link,
// and the store goes on.
TEST_F(MessageSaveFailureTest, LinksThatLeadNowhereOrToADeviceAreRefused) {
  const struct {
    const char* target;
    const char* reason;
  } links[] = {
      {"GONE/MESSAGE.TXT", "MESSAGE.TXT: a link to a file that does not exist"},
      {"MESSAGE.TXT", "MESSAGE.TXT: a loop of links"},
      {"/dev/null", "MESSAGE.TXT: not a regular file"},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.target);
    std::filesystem::remove(MessageFileName);
    ASSERT_EQ(symlink(link.target, MessageFileName.c_str()), 0);
    ChildRun run = RunInChild([] { alarm(10); });  // a loop would end the child, not hang
    ExpectNotSaved(run, link.reason);
    char target[64] = {};
    ASSERT_GT(readlink(MessageFileName.c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, link.target);
  }
  EXPECT_FALSE(std::filesystem::exists("GONE"));
}

TEST_F(MessageSaveFailureTest, ReadOnlyFolderGetsNoFile) {
  // Root writes anywhere: the child gives up root first.
  chmod(".", 0555);
  ChildRun run = RunInChild([] {
    if (!DropToUnprivilegedUser()) _exit(1);
  });
  chmod(".", 0700);
  ExpectNotSaved(run, "MESSAGE.TXT: cannot open: Permission denied");
  EXPECT_FALSE(std::filesystem::exists(MessageFileName));
}

TEST_F(MessageSaveFailureTest, LockNeverReleasedIsReportedAndChangesNothing) {
  const std::string earlier = "held by another node\r\n";
  WriteFile(earlier);
  LockHolder otherNode(MessageFileName, F_WRLCK);
  ASSERT_TRUE(otherNode.Locked());
  SetSharingRetry(2, 1);
  KeyboardPush(keys_);
  ASSERT_EQ(RunUntilEnd(EnterMessage), KitReturned);
  otherNode.Release();

  const std::string reason = "MESSAGE.TXT is locked by another node";
  EXPECT_EQ(ScreenRow(10).substr(0, Centred(Notice).size()), Centred(Notice));
  EXPECT_EQ(ScreenRow(11).substr(0, Centred(reason).size()), Centred(reason));
  EXPECT_EQ(CellColour(10, static_cast<int>(Centred(Notice).size())), 12);
  EXPECT_EQ(CellColour(11, static_cast<int>(Centred(reason).size())), 12);
  EXPECT_NE(CallerReceived().find(Line(12, Centred(Notice)) + Colour(12) + Centred(reason)),
            std::string::npos);
  EXPECT_EQ(File(), earlier);
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Message not saved: " + reason});
}

}  // namespace
