// Paging the sysop: the absent text, the 30 one-second rounds, the caller giving
// up, the sysop answering with a chat; and the notices of the reserved routines.
#include <string>

#include "door/dos/clock.h"
#include "door/dos/keyboard.h"
#include "door/dos/video.h"
#include "door/terminal/door_info.h"
#include "door/terminal/kit_test_fixture.h"
#include "door/terminal/page_sysop.h"
#include "door/terminal/remote.h"
#include "door/terminal/reserved_routines.h"

namespace {

const std::string Paging = "Paging Sysop (Press SPACE to abort) .";

class PageSysopTest : public KitTest {
 protected:
  // Runs PageSysop; the door seconds it took.
  double Page() {
    double start = ClockAbsoluteSeconds();
    EXPECT_EQ(RunUntilEnd([] { PageSysop(); }), KitReturned);
    return ClockAbsoluteSeconds() - start;
  }
};

TEST_F(PageSysopTest, BellOffShowsOnlyTheAbsentText) {
  StartRemoteRun(1);
  DoorInfo.PageBell = 0;
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(ScreenRowTrimmed(1), "Sorry, the sysop isn't around right now!");
  EXPECT_EQ(CellColour(1, 1), 12);
  EXPECT_EQ(VideoCursorRow(), 3);
  EXPECT_EQ(CallerReceived(), "\x1b[0;1;31mSorry, the sysop isn't around right now!\r\n\r\n");
}

TEST_F(PageSysopTest, NoAnswerGivesThirtyDotsASecondApart) {
  StartLocalRun();
  DoorInfo.PageBell = -1;
  double start = ClockAbsoluteSeconds();
  KeyboardPushAt(start + 2, "x");  // not a blank: the sysop did not answer
  EXPECT_EQ(Page(), 30);
  EXPECT_EQ(ScreenRowTrimmed(1), Paging + std::string(30, '.'));
  EXPECT_EQ(CellColour(1, 1), 11);
  EXPECT_EQ(CellColour(1, Paging.size() + 1), 15);
  EXPECT_EQ(VideoCursorRow(), 1) << "no line end after the last round";
  EXPECT_FALSE(ScreenContains("Sysop started chat"));
}

// The caller's keys come through the key wait: a blank gives up at once, other
// keys are read and passed over, and nothing typed is echoed.
TEST_F(PageSysopTest, CallersBlankGivesUpTheMomentItComes) {
  StartRemoteRun(1);
  DoorInfo.PageBell = -1;
  line.Type("x ");
  EXPECT_EQ(Page(), 0);
  EXPECT_EQ(ScreenRowTrimmed(1), Paging + ".");
  EXPECT_EQ(VideoCursorRow(), 2);
  EXPECT_EQ(DoorInfo.InputText, " ");
  std::string sent = CallerReceived();
  EXPECT_EQ(sent, "\x1b[0;1;36m" + Paging + "\x1b[0;1;37m.\r\n");
}

// Hostile bytes while paging: none is echoed or shown, a blank inside an escape
// sequence (ESC [ 1 SP q sets the cursor's shape) is no blank, and the caller's
// DEL is read as Backspace, as at every prompt.
TEST_F(PageSysopTest, CallersOtherKeysAreReadAndNeitherEchoedNorABlank) {
  StartRemoteRun(1);
  DoorInfo.PageBell = -1;
  line.Type(std::string("\x07\x0e") + '\0' + "\x0c\x1b[2J\x1b" "c\x1b]0;X\x07\x1b[A\x1b[1 q\x82\x7f");
  EXPECT_EQ(Page(), 30);
  EXPECT_EQ(ScreenRowTrimmed(1), Paging + std::string(30, '.'));
  std::string dots;
  for (int n = 0; n < 30; ++n) dots += "\x1b[0;1;37m.";
  EXPECT_EQ(CallerReceived(), "\x1b[0;1;36m" + Paging + dots);
  EXPECT_EQ(DoorInfo.InputText, "\b");
  int left = -1;
  RemoteCharCount(left);
  EXPECT_EQ(left, 0);
}

TEST_F(PageSysopTest, SysopsBlankAnswersWithAChat) {
  StartLocalRun();
  DoorInfo.PageBell = -1;
  double start = ClockAbsoluteSeconds();
  KeyboardPushAt(start + 3, " ");
  KeyboardPushAt(start + 70, "hello\x1b");
  EXPECT_EQ(Page(), 70);
  EXPECT_EQ(ScreenRowTrimmed(1), Paging + "...");
  EXPECT_TRUE(ScreenContains("Sysop started chat at 12:00"));
  EXPECT_TRUE(ScreenContains("Hello, TEST CALLER. This is TEST SYSOP. hello"));
  EXPECT_TRUE(ScreenContains("Sysop ended chat at 12:01:10"));
  EXPECT_EQ(DoorInfo.CreditMinutes, 1);
}

TEST_F(PageSysopTest, CarrierLossWhilePagingEndsTheRun) {
  StartRemoteRun(1);
  DoorInfo.PageBell = -1;
  line.SetCarrier(false);
  EXPECT_NE(RunUntilEnd([] { PageSysop(); }), KitReturned);
  EXPECT_TRUE(ScreenContains("Carrier Dropped..."));
}

TEST_F(PageSysopTest, ReservedRoutinesShowTheirNotices) {
  StartLocalRun();
  ReservedRoutine(0);
  ReservedRoutines(0);
  EXPECT_EQ(ScreenRowTrimmed(1), "Sorrry, routine won't be functional until 3.3 or 3.5");
  EXPECT_EQ(ScreenRowTrimmed(2), "Sorry, routines won't be functional until 3.3 or 3.5");
  EXPECT_EQ(CellColour(1, 1), 12);
  EXPECT_EQ(CellColour(2, 1), 12);
  EXPECT_EQ(VideoCursorRow(), 3);
}

}  // namespace
