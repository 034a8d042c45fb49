// Damaged and random drop files of every kind: each start-up either returns or
// ends with a non-zero code, and a returned run's write-back ends cleanly. Under
// the sanitizer build this also catches any out-of-range access.
#include <random>

#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/terminal/door_info.h"

namespace {

struct Sample {
  const char* path;
  const char* kindWord;
  std::string contents;
};

std::vector<Sample> Samples() {
  auto text = [](const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\r\n";
    return joined;
  };
  // Local calls, so that the write-backs run too (no port is installed here).
  std::string pcb12 = Pcb12Record();
  PutRecordText(pcb12, 10, 4, "LOCL");
  std::vector<std::string> doorSys = DoorSysLines(), callinfo = CallinfoLines(),
                           dorinfo = DorinfoLines();
  doorSys[0] = "COM0:";
  callinfo[27] = "LOCAL";
  dorinfo[4] = "0 BAUD,N,8,1";
  return {
      {"PCBOARD.SYS", "", Pcb14Record()},
      {"PCBOARD.SYS", "PCB121", pcb12},
      {"DOOR.SYS", "", text(doorSys)},
      {"CALLINFO.BBS", "", text(callinfo)},
      {"DORINFO1.DEF", "", text(dorinfo)},
  };
}

// Bytes that matter to the readers, and any byte at all.
char MutationByte(std::mt19937& random) {
  static const char special[] = {',', '"', '\r', '\n', '\0', ' ', '-', '.', 'E', '9', 'L', '\xff'};
  if (random() % 2) return special[random() % sizeof special];
  return static_cast<char>(random() % 256);
}

std::string Mutate(std::string contents, std::mt19937& random) {
  int changes = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < changes && !contents.empty(); ++i) {
    std::size_t at = random() % contents.size();
    switch (random() % 4) {
      case 0: contents[at] = MutationByte(random); break;
      case 1: contents.insert(at, 1, MutationByte(random)); break;
      case 2: contents.erase(at, 1 + random() % 20); break;
      default: contents.resize(at); break;
    }
  }
  return contents;
}

}  // namespace

class DropFuzzTest : public DoorRunTest {
 protected:
  int writeBacks = 0;

  // The start-up and, when it returned, the exit; false when either misbehaved.
  bool StartsAndEndsCleanly(const Sample& sample, const std::string& contents) {
    int started = StartWithDropFile(sample.path, contents, sample.kindWord);
    if (started == KitReturned) {
      DoorInfo.ExitLine1Color = -1;
      ++writeBacks;
      return ExitDoor() == 0;
    }
    return started > 0;
  }
};

TEST_F(DropFuzzTest, EveryTruncationOfEachKind) {
  for (const Sample& sample : Samples())
    for (std::size_t length = 0; length <= sample.contents.size(); ++length)
      ASSERT_TRUE(StartsAndEndsCleanly(sample, sample.contents.substr(0, length)))
          << sample.path << " cut to " << length;
  EXPECT_GT(writeBacks, 0);  // the complete files reach the write-back
}

TEST_F(DropFuzzTest, MutatedAndRandomFilesOfEachKind) {
  std::mt19937 random(20261224);
  for (const Sample& sample : Samples()) {
    for (int round = 0; round < 300; ++round) {
      std::string contents = Mutate(sample.contents, random);
      ASSERT_TRUE(StartsAndEndsCleanly(sample, contents)) << sample.path << " round " << round;
    }
    for (int round = 0; round < 50; ++round) {
      std::string contents(random() % 400, '\0');
      for (char& c : contents) c = MutationByte(random);
      ASSERT_TRUE(StartsAndEndsCleanly(sample, contents)) << sample.path << " random " << round;
    }
  }
}
