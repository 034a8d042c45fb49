// The quit closes every registered catalogue reader once, then ends the run.
#include "store/quit_store.h"

#include "door/terminal/kit_test_fixture.h"

namespace {

int firstClosed = 0, secondClosed = 0;
void CloseFirst() { ++firstClosed; }
void CloseSecond() { ++secondClosed; }

class QuitStoreTest : public KitTest {};

TEST_F(QuitStoreTest, ClosesEachRegisteredReaderOnceThenEndsTheRun) {
  StartLocalRun();
  RegisterCatalogReaderCloser(CloseFirst);
  RegisterCatalogReaderCloser(CloseSecond);
  RegisterCatalogReaderCloser(CloseFirst);  // a reader registered again
  PrintLine("left over", 0, 1, 7);
  EXPECT_NE(RunUntilEnd(QuitStore), KitReturned);
  EXPECT_EQ(firstClosed, 1);
  EXPECT_EQ(secondClosed, 1);
  EXPECT_FALSE(ScreenContains("left over"));
}

}  // namespace
