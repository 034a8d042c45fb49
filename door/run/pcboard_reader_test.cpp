// PCBOARD.SYS readers, PCBoard 14 and 12: the first 128-byte record.
#include "door/run/door_run_test_fixture.h"
#include "door/run/drop_file_samples.h"
#include "door/terminal/door_info.h"

TEST_F(DoorRunTest, Pcb14ReadsEveryFieldOfALocalCall) {
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", Pcb14Record()), KitReturned);
  EXPECT_EQ(DoorInfo.DropFileKind, "PCB14");
  EXPECT_EQ(DoorInfo.PageBell, -1);
  EXPECT_EQ(DoorInfo.CallerAlarm, 0);
  EXPECT_EQ(DoorInfo.SysopNextFlag, 0);
  EXPECT_EQ(DoorInfo.ExitToDosFlag, 0);
  EXPECT_EQ(DoorInfo.GraphicsMode, 1);
  EXPECT_EQ(DoorInfo.DataBits, 8);
  EXPECT_EQ(DoorInfo.BaudRate, 1);  // "Local" at 18 whatever 13 holds
  EXPECT_EQ(DoorInfo.UserRecordNumber, 57);
  EXPECT_EQ(DoorInfo.UserName, "JOHN DOE");
  EXPECT_EQ(DoorInfo.MinutesAllowed, 45);
  EXPECT_EQ(DoorInfo.NodeNumber, 3);
  EXPECT_EQ(DoorInfo.ComPortName, "COM0:");
  EXPECT_EQ(DoorInfo.ComPortNumber, 0);
  EXPECT_EQ(DoorInfo.TimeUpMinute, 12 * 60 + 45);
  EXPECT_EQ(DoorInfo.TimeLeft, 45);
  EXPECT_EQ(DoorInfo.RemoteOnly, 0);
  EXPECT_EQ(DoorInfo.LastColor, 7);
}

TEST_F(DoorRunTest, Pcb14FieldVariants) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::string bytes;
    float DoorInfoRecord::*field;
    float expected;
  };
  const Case cases[] = {
      {"sysop next", 8, "N", &DoorInfoRecord::SysopNextFlag, -1},
      {"exit to DOS", 8, "X", &DoorInfoRecord::ExitToDosFlag, -1},
      {"7-bit caller: no ANSI", 11, "7", &DoorInfoRecord::GraphicsMode, 0},
      {"7-bit caller: data bits", 11, "7", &DoorInfoRecord::DataBits, 7},
      {"no graphics", 11, "N", &DoorInfoRecord::GraphicsMode, 0},
      {"blank port is local", 125, " ", &DoorInfoRecord::ComPortNumber, 0},
      {"NUL port is local", 125, std::string(1, '\0'), &DoorInfoRecord::ComPortNumber, 0},
      {"node as a byte value", 111, "\xC8", &DoorInfoRecord::NodeNumber, 200},
      {"page bell off", 4, "0 ", &DoorInfoRecord::PageBell, 0},
  };
  for (const Case& c : cases) {
    std::string record = Pcb14Record();
    record.replace(c.offset, c.bytes.size(), c.bytes);
    ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record), KitReturned) << c.name;
    EXPECT_EQ(DoorInfo.*c.field, c.expected) << c.name;
    EXPECT_EQ(DoorInfo.BaudRate, 1) << c.name;
  }
}

TEST_F(DoorRunTest, Pcb14NulPaddingAndAppendedFieldsAreTolerated) {
  std::string record = Pcb14Record();
  record.replace(84 + 8, 17, std::string(17, '\0'));  // name padded with NULs
  record.replace(4, 2, std::string("-1"));
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record + std::string(100, '\x7f')), KitReturned);
  EXPECT_EQ(DoorInfo.UserName, "JOHN DOE");
  EXPECT_EQ(DoorInfo.MinutesAllowed, 45);
}

TEST_F(DoorRunTest, Pcb14RemoteCallOpensThePortAtTheDteSpeed) {
  ConnectCom1();
  std::string record = Pcb14Record();
  PutRecordText(record, 18, 5, "14400");
  PutRecordText(record, 125, 1, "1");
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record), KitReturned);
  EXPECT_EQ(DoorInfo.BaudRate, 38400);
  EXPECT_EQ(DoorInfo.ComPortName, "COM1:");
  EXPECT_EQ(DoorInfo.ComPortNumber, 1);
  EXPECT_EQ(line.divisor(), 115200 / 38400);
}

TEST_F(DoorRunTest, Pcb14ConnectSpeedCountsWhenThePortSpeedIsZero) {
  ConnectCom1();
  std::string record = Pcb14Record();
  PutRecordText(record, 13, 5, "0    ");
  PutRecordText(record, 18, 5, "9600 ");
  PutRecordText(record, 125, 1, "1");
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record), KitReturned);
  EXPECT_EQ(DoorInfo.BaudRate, 9600);
  EXPECT_EQ(line.divisor(), 115200 / 9600);
}

TEST_F(DoorRunTest, Pcb14PortDigitThreeMeansPortNumberTwo) {
  std::string record = Pcb14Record();
  PutRecordText(record, 125, 1, "3");
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record), KitReturned);  // still a local call
  EXPECT_EQ(DoorInfo.ComPortName, "COM3:");
  EXPECT_EQ(DoorInfo.ComPortNumber, 2);
}

TEST_F(DoorRunTest, Pcb12ReadsItsRecordAndThePortFromTheKindWord) {
  ConnectCom1();
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", Pcb12Record(), "PCB121"), KitReturned);
  EXPECT_EQ(DoorInfo.DropFileKind, "PCB121");
  EXPECT_EQ(DoorInfo.PageBell, 0);
  EXPECT_EQ(DoorInfo.CallerAlarm, -1);
  EXPECT_EQ(DoorInfo.SysopNextFlag, 0);
  EXPECT_EQ(DoorInfo.BaudRate, 2400);
  EXPECT_EQ(DoorInfo.UserName, "MARY SMITH");
  EXPECT_EQ(DoorInfo.GraphicsMode, 1);
  EXPECT_EQ(DoorInfo.UserRecordNumber, 812);
  EXPECT_EQ(DoorInfo.MinutesAllowed, 30);
  EXPECT_EQ(DoorInfo.ComPortName, "COM1:");
  EXPECT_EQ(DoorInfo.ComPortNumber, 1);
  EXPECT_EQ(DoorInfo.NodeNumber, 0);
  EXPECT_EQ(line.divisor(), 115200 / 2400);
}

TEST_F(DoorRunTest, Pcb12LocalCallOnComTwo) {
  std::string record = Pcb12Record();
  PutRecordText(record, 8, 2, "N ");
  PutRecordText(record, 10, 4, "LOCL");
  PutRecordFloat(record, 76, 1799.0f);  // whole minutes only
  ASSERT_EQ(StartWithDropFile("PCBOARD.SYS", record, "PCB122"), KitReturned);
  EXPECT_EQ(DoorInfo.SysopNextFlag, -1);
  EXPECT_EQ(DoorInfo.BaudRate, 1);
  EXPECT_EQ(DoorInfo.ComPortName, "COM2:");
  EXPECT_EQ(DoorInfo.ComPortNumber, 2);
  EXPECT_EQ(DoorInfo.MinutesAllowed, 29);
}
