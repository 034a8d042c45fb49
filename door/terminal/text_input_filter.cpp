// The text filter's states follow how terminals parse what they are sent: a C0
// control inside an escape or control sequence cancels it and counts as itself
// (so Enter after a lone Escape still ends the answer), a string runs to BEL or
// ST, and CAN or SUB abandon any sequence. A sequence that runs on past any
// real one's length is given up, so the bytes after it count again.
#include "door/terminal/text_input_filter.h"

namespace {

using State = TextInputFilter::State;

constexpr uint8_t Bel = 0x07, Backspace = 0x08, Enter = 0x0D, Can = 0x18, Sub = 0x1A,
                  Esc = 0x1B, Del = 0x7F;
// Far longer than any key a terminal sends or any title string it is asked for.
constexpr int LongestSequence = 256;

TextByte Ground(TextInputFilter& filter, uint8_t byte) {
  filter.state = State::Ground;
  filter.sequenceLength = 0;
  if (byte == Enter) return TextByte::Enter;
  if (byte == Backspace || byte == Del) return TextByte::Backspace;
  if (byte == Esc) {
    filter.state = State::Escape;
    return TextByte::Dropped;
  }
  if (byte < 0x20) return TextByte::Control;
  return TextByte::Text;
}

TextByte Stay(TextInputFilter& filter, State state) {
  filter.state = state;
  if (state == State::Ground) filter.sequenceLength = 0;
  return TextByte::Dropped;
}

// The byte after ESC.
TextByte AfterEscape(TextInputFilter& filter, uint8_t byte) {
  switch (byte) {
    case '[':
      return Stay(filter, State::Csi);
    case 'O':
      return Stay(filter, State::Ss3);
    case ']':  // OSC
    case 'P':  // DCS
    case 'X':  // SOS
    case '^':  // PM
    case '_':  // APC
      return Stay(filter, State::String);
    default:
      break;
  }
  if (byte == Esc) return Stay(filter, State::Escape);
  if (byte >= 0x20 && byte <= 0x2F) return Stay(filter, State::Intermediate);
  if (byte >= 0x30 && byte <= 0x7E) return Stay(filter, State::Ground);  // ESC and a final
  return Ground(filter, byte);
}

}  // namespace

TextByte FilterTextByte(TextInputFilter& filter, uint8_t byte) {
  if (filter.state == State::Ground) return Ground(filter, byte);
  if (byte == Can || byte == Sub) return Stay(filter, State::Ground);
  if (++filter.sequenceLength > LongestSequence) return Ground(filter, byte);
  switch (filter.state) {
    case State::Escape:
      return AfterEscape(filter, byte);
    case State::Intermediate:
      if (byte >= 0x20 && byte <= 0x2F) return TextByte::Dropped;
      if (byte >= 0x30 && byte <= 0x7E) return Stay(filter, State::Ground);
      return byte == Esc ? Stay(filter, State::Escape) : Ground(filter, byte);
    case State::Csi:
      if (byte >= 0x20 && byte <= 0x3F) return TextByte::Dropped;  // parameters, intermediates
      if (byte >= 0x40 && byte <= 0x7E) return Stay(filter, State::Ground);
      return byte == Esc ? Stay(filter, State::Escape) : Ground(filter, byte);
    case State::Ss3:
      if (byte >= 0x20 && byte <= 0x7E) return Stay(filter, State::Ground);
      return byte == Esc ? Stay(filter, State::Escape) : Ground(filter, byte);
    case State::String:
      if (byte == Bel) return Stay(filter, State::Ground);
      if (byte == Esc) return Stay(filter, State::StringEscape);
      // Enter still ends the answer: a caller is never stuck inside a string.
      if (byte == Enter) return Ground(filter, byte);
      return TextByte::Dropped;
    case State::StringEscape:
      if (byte == '\\') return Stay(filter, State::Ground);  // ST
      return AfterEscape(filter, byte);
    case State::Ground:
      break;
  }
  return Ground(filter, byte);
}

namespace {

TextInputFilter FilterAfter(const std::string& bytes) {
  TextInputFilter filter;
  for (char c : bytes) FilterTextByte(filter, static_cast<uint8_t>(c));
  return filter;
}

}  // namespace

std::string TextBytesOf(const std::string& bytes) {
  TextInputFilter filter;
  std::string text;
  for (char c : bytes)
    if (FilterTextByte(filter, static_cast<uint8_t>(c)) == TextByte::Text) text += c;
  return text;
}

bool IsTextAfter(const std::string& bytes, uint8_t byte) {
  TextInputFilter filter = FilterAfter(bytes);
  return FilterTextByte(filter, byte) == TextByte::Text;
}
