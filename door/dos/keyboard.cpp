// The local keyboard: a queue of keys in the PC's form. Keys typed at the
// console are taken into it as they are read; tests push keys into it directly,
// or at a moment of the door clock (timed keys, released in time order).
#include "door/dos/keyboard.h"

#include <algorithm>
#include <deque>
#include <map>

#include "door/dos/clock.h"
#include "door/dos/console.h"

namespace {

std::deque<std::string> ready;
std::multimap<double, std::string> timed;  // by door second; equal times keep order

// A pushed text is a run of keys: each byte is one, and a 0 byte takes the next
// byte with it as the scan code of an extended key.
std::deque<std::string> SplitKeys(const std::string& text) {
  std::deque<std::string> keys;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0' && i + 1 < text.size()) {
      keys.push_back(text.substr(i, 2));
      ++i;
    } else {
      keys.push_back(text.substr(i, 1));
    }
  }
  return keys;
}

void ReleaseDueTimedKeys() {
  double now = ClockAbsoluteSeconds();
  while (!timed.empty() && timed.begin()->first <= now) {
    ready.push_back(timed.begin()->second);
    timed.erase(timed.begin());
  }
}

}  // namespace

std::string KeyboardRead() {
  ReleaseDueTimedKeys();
  if (ready.empty()) {
    std::string key = ConsoleReadKey();
    if (!key.empty()) ready.push_back(key);
  }
  if (ready.empty()) return "";
  std::string key = ready.front();
  ready.pop_front();
  return key;
}

std::string KeyboardTakeFirst(bool (*matches)(const std::string& key)) {
  ReleaseDueTimedKeys();
  for (std::string key = ConsoleReadKey(); !key.empty(); key = ConsoleReadKey())
    ready.push_back(key);
  auto found = std::find_if(ready.begin(), ready.end(), matches);
  if (found == ready.end()) return "";
  std::string key = *found;
  ready.erase(found);
  return key;
}

bool KeyboardKeyWaiting() {
  ReleaseDueTimedKeys();
  return !ready.empty();
}

void KeyboardPush(const std::string& key) {
  for (std::string& one : SplitKeys(key)) ready.push_back(one);
}

void KeyboardPushExtended(int scanCode) {
  ready.push_back(std::string(1, '\0') + static_cast<char>(scanCode));
}

void KeyboardPushAt(double absoluteDoorSeconds, const std::string& key) {
  for (std::string& one : SplitKeys(key)) timed.emplace(absoluteDoorSeconds, one);
}

void KeyboardClear() {
  ready.clear();
  timed.clear();
}

double KeyboardNextTimedKey() { return timed.empty() ? 0 : timed.begin()->first; }
