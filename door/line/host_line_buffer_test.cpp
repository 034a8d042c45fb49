#include "door/line/host_line_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Spans(const iovec* spans, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes.append(static_cast<const char*>(spans[i].iov_base), spans[i].iov_len);
  return bytes;
}

void Push(OutgoingBuffer& buffer, const std::string& bytes) {
  buffer.Push(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The ring hands its oldest bytes out in order as one or two spans, whatever
// the position of its end; consumed room is used again.
TEST(OutgoingBufferTest, BytesLeaveInOrderAcrossTheRingsEnd) {
  OutgoingBuffer buffer(8);
  EXPECT_TRUE(buffer.Empty());
  iovec spans[2];
  EXPECT_EQ(buffer.Peek(spans), 0);

  Push(buffer, "abcdef");
  EXPECT_EQ(buffer.Size(), 6u);
  EXPECT_EQ(buffer.Room(), 2u);
  ASSERT_EQ(buffer.Peek(spans), 1);
  EXPECT_EQ(Spans(spans, 1), "abcdef");
  buffer.Consume(4);

  Push(buffer, "gh");  // up to the end
  Push(buffer, "i");   // one byte, at the start again
  Push(buffer, "jkl"); // across nothing: the start
  EXPECT_EQ(buffer.Room(), 0u);
  int count = buffer.Peek(spans);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Spans(spans, count), "efghijkl");

  buffer.Consume(3);
  Push(buffer, "mn");  // wraps inside one push
  count = buffer.Peek(spans);
  EXPECT_EQ(Spans(spans, count), "hijklmn");
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Room(), 8u);
  Push(buffer, "opqrstuv");
  count = buffer.Peek(spans);
  EXPECT_EQ(Spans(spans, count), "opqrstuv");
}

}  // namespace
