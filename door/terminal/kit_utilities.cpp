// The small operations the kit offers to door programs beside its screen and
// input: string tables sorted and split, a random number in a range, a 12-hour
// clock text, the weekday, the exit code, text reversal and trimming.
#include "door/terminal/kit_utilities.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "door/dos/clock.h"
#include "door/dos/dos_byte_transforms.h"
#include "door/dos/dos_exit_code.h"
#include "door/dos/dos_weekday.h"
#include "door/terminal/number_value.h"

// SortByValue: a string table put in descending order of the number each entry
// starts with, by neighbour exchanges, so entries of equal value keep their order.
void SortByValue(std::vector<std::string>& table, int& count) {
  if (count < 1 || table.empty()) return;
  // A count past the table's end sorts what the table holds.
  const int last = std::min(count, static_cast<int>(table.size()) - 1);
  for (int pass = 0; pass <= last; ++pass) {
    for (int i = 0; i < last; ++i) {
      if (LeadingNumber(table[i]) < LeadingNumber(table[i + 1])) std::swap(table[i], table[i + 1]);
    }
  }
}

// SplitWords: a text cut at a delimiter into the entries of a string table,
// from index 0; two delimiters side by side give an empty word between them.
namespace {

constexpr std::size_t MostWords = 51;  // indices 0 to 50

}  // namespace

void SplitWords(std::string& delimiter, std::string& text, std::vector<std::string>& table,
                int& emptyFlag) {
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty()) {
    emptyFlag = 1;
    return;
  }
  // Without a delimiter there is nothing to cut at: the text is one word.
  const std::size_t step = delimiter.empty() ? 1 : delimiter.size();
  std::string work = text;
  if (delimiter.empty() || !work.ends_with(delimiter)) work += delimiter;
  std::size_t start = 0;
  for (std::size_t index = 0; index < MostWords && start < work.size(); ++index) {
    std::size_t at = delimiter.empty() ? work.size() : work.find(delimiter, start);
    if (at == std::string::npos) break;
    if (table.size() <= index) table.resize(index + 1);
    table[index] = work.substr(start, at - start);
    start = at + step;
  }
}

// RandomRange: the generator is seeded from the clock on every call, so two
// calls within one clock tick (1/18.2 second) give the same number.
namespace {

constexpr double TicksPerSecond = 1193182.0 / 65536.0;

}  // namespace

void RandomRange(int& low, int& high, int& result) {
  const auto tick = static_cast<std::uint32_t>(std::floor(ClockSeconds() * TicksPerSecond));
  std::mt19937 generator(tick);
  const double fraction = generator() / 4294967296.0;  // 0 <= r < 1
  const double span = static_cast<double>(high) - static_cast<double>(low);
  result = static_cast<int>(std::floor(fraction * span) + low);
}

// FormatClock: hour and minute of a 12-hour clock as unpadded digits.
void FormatClock(int& hour, int& minute, std::string& out) {
  if (hour > 12) hour -= 12;
  out = std::to_string(hour) + ":" + std::to_string(minute);
}

// The utilities that hand over to a DOS routine: the weekday, the exit code and
// the byte reversal of a text.
void DayOfWeek(int& result) {
  int16_t weekday = 0;
  GetWeekday(weekday);
  result = weekday;
}

void SetExitCode(int16_t& code) {
  if (code < 0 || code > 255) return;
  SetDosExitCode(code);
}

void ReverseText(std::string& text) { ReverseInPlace(text); }

// TrimBoth: the blanks off both ends of a text.
void TrimBoth(std::string& text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}
