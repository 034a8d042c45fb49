// A drop file whose caller's name and city hold control bytes (an escape
// sequence that retitles or clears a terminal, a NUL, a bell, DEL) in each of
// the six kinds: the record holds blanks in their place, the CP437 letters stay,
// and the write-back puts no control byte where the door writes a field, while
// what it copies from the file stays as the BBS wrote it.
#include <functional>

#include "door/dos/control_bytes.h"
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/run/record_fields.h"
#include "door/terminal/door_info.h"

namespace {

struct HostileName {
  const char* what;
  std::string bytes;    // as the BBS wrote it
  std::string blanked;  // each control byte a blank
};

const HostileName HostileNames[] = {
    {"window title", "\x1b]0;X\x07" "Alice", " ]0;X Alice"},
    {"NUL inside", std::string("Ali\0ce", 6), "Ali ce"},
    {"clear and colour", "\x1b[2J\x1b[31mBob\x7f", " [2J [31mBob "},
    {"CP437 letters and a bell", "J\x81rgen \xe1\x9b\x07", "J\x81rgen \xe1\x9b "},
    {"carriage return", "Eve\rFROM : SYSOP", "Eve FROM : SYSOP"},
};

const std::string HostileCity = "\x1b[5mSPRINGFIELD\x07";
const std::string BlankedCity = " [5mSPRINGFIELD ";

std::string WithoutLeadingBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

std::string WithoutTrailing(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> SplitCrLf(const std::string& contents) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find("\r\n", start);
    if (end == std::string::npos) end = contents.size();
    lines.push_back(contents.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

struct Kind {
  const char* path;
  const char* word;  // the kind word, or empty
  // The file as the BBS writes it, with this name (and the hostile city where
  // the kind has one).
  std::function<std::string(const std::string&)> contents;
  // The name as the record holds it, from the blanked name.
  std::function<std::string(const std::string&)> userName;
  // The file after the write-back, against the name and what the BBS wrote.
  std::function<void(const HostileName&, const std::string& before, const std::string& after)>
      writtenBack;
};

std::string Pcb14With(const std::string& name) {
  std::string record = Pcb14Record();
  PutRecordText(record, 84, 25, name);
  return record;
}

std::string Pcb12With(const std::string& name) {
  std::string record = Pcb12Record();
  PutRecordText(record, 10, 4, "LOCL");
  PutRecordText(record, 14, 27, name);
  return record;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The record's bytes go back as read but for the flags and minutes: the name
// keeps the BBS's bytes and the record its 128.
void RecordNameKept(std::size_t offset, std::size_t size, const std::string& before,
                    const std::string& after) {
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(offset, size), before.substr(offset, size));
}

const Kind Kinds[] = {
    {"PCBOARD.SYS", "", Pcb14With,
     [](const std::string& blanked) { return WithoutTrailing(blanked); },
     [](const HostileName&, const std::string& before, const std::string& after) {
       RecordNameKept(84, 25, before, after);
     }},
    {"PCBOARD.SYS", "PCB122", Pcb12With,
     [](const std::string& blanked) { return WithoutTrailing(blanked); },
     [](const HostileName&, const std::string& before, const std::string& after) {
       RecordNameKept(14, 27, before, after);
     }},
    {"DOOR.SYS", "",
     [](const std::string& name) {
       std::vector<std::string> lines = DoorSysLines();
       lines[0] = "COM0:";
       lines[9] = name;
       lines[10] = HostileCity;
       return Joined(lines);
     },
     WithoutLeadingBlanks,
     // Only the flags and the time are written: the name line stays the BBS's.
     [](const HostileName& name, const std::string&, const std::string& after) {
       std::vector<std::string> lines = SplitCrLf(after);
       ASSERT_EQ(lines.size(), 30u);
       EXPECT_EQ(lines[9], name.bytes);
       EXPECT_EQ(lines[10], HostileCity);
     }},
    {"DOOR32.SYS", "",
     [](const std::string& name) {
       return Joined({"0", "0", "0", "Mystic", "17", name, "alias", "30", "50", "1", "4"});
     },
     [](const std::string& blanked) { return blanked; },
     [](const HostileName&, const std::string& before, const std::string& after) {
       EXPECT_EQ(after, before);
     }},
    {"CALLINFO.BBS", "",
     [](const std::string& name) {
       std::vector<std::string> lines = CallinfoLines();
       lines[0] = name;
       lines[2] = HostileCity;
       lines[27] = "LOCAL";
       return Joined(lines);
     },
     WithoutLeadingBlanks,
     // Written from the record: blanks where the control bytes stood, the city
     // at its 24 characters.
     [](const HostileName& name, const std::string&, const std::string& after) {
       std::vector<std::string> lines = SplitCrLf(after);
       ASSERT_EQ(lines.size(), 28u);
       EXPECT_EQ(lines[0], WithoutLeadingBlanks(name.blanked));
       EXPECT_EQ(lines[2], BlankedCity + std::string(24 - BlankedCity.size(), ' '));
     }},
    {"DORINFO1.DEF", "",
     [](const std::string& name) {
       std::vector<std::string> lines = DorinfoLines();
       lines[4] = "0 BAUD,N,8,1";
       lines[6] = name;
       lines[7] = "Q";
       lines[8] = HostileCity;
       return Joined(lines);
     },
     [](const std::string& blanked) { return blanked + " Q"; },
     // Lines 1-8 are copied from the file; the city is the record's.
     [](const HostileName& name, const std::string&, const std::string& after) {
       std::vector<std::string> lines = SplitCrLf(after);
       ASSERT_EQ(lines.size(), 12u);
       EXPECT_EQ(lines[6], name.bytes);
       EXPECT_EQ(lines[8], BlankedCity + std::string(24 - BlankedCity.size(), ' '));
     }},
};

// Every text field a reader fills: none may hold a control byte.
void ExpectNoControlByteInTheRecord() {
  const std::pair<const char*, std::string> fields[] = {
      {"UserName", DoorInfo.UserName},
      {"UserCity", DoorInfo.UserCity},
      {"UserHomePhone", DoorInfo.UserHomePhone},
      {"UserBusinessPhone", DoorInfo.UserBusinessPhone},
      {"UserPassword", DoorInfo.UserPassword},
      {"UserLastDateOn", DoorInfo.UserLastDateOn},
      {"UserConferences", DoorInfo.UserConferences},
      {"ComPortName", DoorInfo.ComPortName},
  };
  for (const auto& [field, text] : fields)
    for (const char c : text)
      EXPECT_FALSE(IsControlByte(static_cast<unsigned char>(c))) << field << ": " << text;
}

}  // namespace

TEST_F(DoorRunTest, ControlBytesInADropFileReachTheRecordAsBlanks) {
  for (const Kind& kind : Kinds) {
    for (const HostileName& name : HostileNames) {
      SCOPED_TRACE(std::string(kind.path) + " " + kind.word + ", " + name.what);
      const std::string before = kind.contents(name.bytes);
      ASSERT_EQ(StartWithDropFile(kind.path, before, kind.word), KitReturned) << ScreenText();
      EXPECT_EQ(DoorInfo.UserName, kind.userName(name.blanked));
      ExpectNoControlByteInTheRecord();
      DoorInfo.ExitLine1Color = -1;
      ASSERT_EQ(ExitDoor(), 0) << ScreenText();
      kind.writtenBack(name, before, ReadFile(kind.path));
    }
  }
}

// A city with control bytes is blanked at its 24 characters in each text kind
// that has one.
TEST_F(DoorRunTest, ControlBytesInTheCityAreBlankedAtItsWidth) {
  for (const Kind& kind : Kinds) {
    if (std::string(kind.path) == "PCBOARD.SYS" || std::string(kind.path) == "DOOR32.SYS") continue;
    SCOPED_TRACE(kind.path);
    ASSERT_EQ(StartWithDropFile(kind.path, kind.contents("JOHN"), kind.word), KitReturned);
    EXPECT_EQ(DoorInfo.UserCity.str(), BlankedCity + std::string(24 - BlankedCity.size(), ' '));
  }
}
