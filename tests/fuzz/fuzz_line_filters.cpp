// The telnet and UTF-8 filters of a host line: a settings byte (telnet, UTF-8,
// how the reads are cut), then what arrives from the caller. The keys and the
// answers must not depend on where the reads were cut, every answer is a whole
// three-byte negotiation, nothing grows beyond what came in, and whatever the
// door sends comes back unchanged through the caller's side of the same filters
// (on a CP437 line: typed back as a UTF-8 terminal sends it, as behind a BBS
// that converts only the door's output).
#include <string>

#include "door/line/line_filters_feed.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

void CheckReplies(const std::string& replies) {
  FuzzExpect(replies.size() % 3 == 0, "an answer cut short");
  for (size_t at = 0; at < replies.size(); at += 3) {
    const uint8_t command = static_cast<uint8_t>(replies[at + 1]);
    FuzzExpect(static_cast<uint8_t>(replies[at]) == 0xFF && command >= 0xFB && command <= 0xFE,
               "an answer that is no negotiation");
  }
}

// The door's bytes through the line's output, read back by a caller whose side
// undoes the same settings, are the door's bytes.
void CheckRoundTrip(const LineOptions& options, const std::string& sent) {
  LineOptions typed = options;
  typed.utf8 = true;
  LineFilters door(typed), caller(options);
  std::string carried;
  for (char c : sent) {
    uint8_t bytes[LineFilters::kMaxOutput];
    const size_t n = door.Output(static_cast<uint8_t>(c), bytes);
    FuzzExpect(n >= 1 && n <= LineFilters::kMaxOutput, "output size");
    carried.append(reinterpret_cast<const char*>(bytes), n);
  }
  std::string back, replies;
  caller.Input(reinterpret_cast<const uint8_t*>(carried.data()), carried.size(), back, replies);
  FuzzExpect(back == sent, "the door's bytes do not come back as sent");
  FuzzExpect(replies.empty(), "the door's own output asks for an answer");
}

std::string Ascii(const std::string& bytes) {
  std::string ascii;
  for (char c : bytes)
    if (static_cast<uint8_t>(c) < 0x80) ascii += c;
  return ascii;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  LineOptions options;
  options.telnet = data[0] & 1;
  options.utf8 = data[0] & 2;
  const size_t piece = 1 + (data[0] >> 2);
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  const FilteredInput whole = FeedLineFilters(options, input, input.size() + 1);
  const FilteredInput cut = FeedLineFilters(options, input, piece);
  FuzzExpect(cut.keys == whole.keys, "keys depend on where the reads were cut");
  FuzzExpect(cut.released == whole.released, "held bytes depend on where the reads were cut");
  FuzzExpect(cut.replies == whole.replies, "answers depend on where the reads were cut");
  FuzzExpect(whole.keys.size() + whole.released.size() <= input.size(), "more keys than bytes");
  FuzzExpect(whole.replies.size() <= input.size(), "more answers than bytes");
  CheckReplies(whole.replies);
  if (!options.telnet) FuzzExpect(whole.replies.empty(), "answers without telnet");
  // A UTF-8 letter is one upper-half byte: text and controls pass as typed.
  if (!options.telnet && !options.utf8)
    FuzzExpect(Ascii(whole.keys + whole.released) == Ascii(input), "plain bytes changed");
  if (options.utf8)
    for (char key : whole.keys)
      FuzzExpect(static_cast<uint8_t>(key) >= 0x80 || input.find(key) != std::string::npos,
                 "a key below 80h that was never typed");
  CheckRoundTrip(options, input);
  return 0;
}
