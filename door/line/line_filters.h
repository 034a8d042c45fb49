// What a host line does to the caller's bytes between the UART and the
// descriptor, as its settings ask: UTF-8 next to the caller's terminal and
// telnet next to the socket. Output: CP437 -> UTF-8 -> 0xFF doubled. Input:
// telnet commands out -> UTF-8 back to CP437. Without utf8 the door's bytes go
// out as they are, and the caller's too, except a UTF-8 letter that CP437 has
// (utf8_letters_filter.h): a BBS may convert the door's output for a UTF-8
// caller and pass his keys through.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "door/line/charset_probe.h"
#include "door/line/line_setting.h"
#include "door/line/telnet_filter.h"
#include "door/line/utf8_filter.h"
#include "door/line/utf8_letters_filter.h"

class LineFilters {
 public:
  // The most bytes one byte from the UART can become.
  static constexpr size_t kMaxOutput = 4;
  // How long the start of a UTF-8 letter on a CP437 line waits for its next
  // byte before it counts as the CP437 bytes it is. A terminal sends a letter's
  // bytes together, so only the reads in between cut them; as long as the door
  // waits for the rest of an Escape sequence.
  static constexpr auto kHoldTime = std::chrono::milliseconds(250);

  LineFilters() = default;
  explicit LineFilters(const LineOptions& options) : options_(options) {}

  bool Telnet() const { return options_.telnet; }
  // The caller's terminal was found to draw UTF-8 (or not) after the line opened.
  void SetUtf8(bool on);
  // Binary: the bytes go as they are both ways (a file transfer), with no UTF-8
  // conversion, no letter held and no probe's tail dropped; on a telnet line
  // 0xFF is still doubled and the caller's commands still taken out. Off again,
  // the line's own settings stand. What the filters held goes into released as
  // the bytes it is; the result is the telnet negotiation to send.
  std::string SetBinary(bool on, std::string& released);
  bool Binary() const { return binary_; }
  // The rest of a sequence the charset probe saw begun is dropped from the
  // keys that follow, up to its end.
  void DropSequenceTail(const SequenceTail& tail) { tail_ = tail; }
  // The session's opening negotiation (empty without telnet).
  std::string Offer();
  // One byte from the UART as the caller's bytes (at most kMaxOutput). Most
  // bytes pass every filter as they are (ASCII, and any byte on a line without
  // UTF-8 or telnet): those are carried without a call.
  size_t Output(uint8_t byte, uint8_t* out) const {
    if ((byte < 0x80 || !options_.utf8) && (byte != telnet::Iac || !options_.telnet)) {
      out[0] = byte;
      return 1;
    }
    return Convert(byte, out);
  }
  // Bytes read from the descriptor: the caller's keys into data, telnet answers
  // into replies.
  void Input(const uint8_t* bytes, size_t size, std::string& data, std::string& replies);
  // Bytes wait after the last Input for the next (on a CP437 line only, see
  // kHoldTime; on a UTF-8 line a cut sequence waits for the next byte whenever
  // it comes, as nothing there counts byte for byte).
  bool Holding() const { return !binary_ && !options_.utf8 && letters_.Holding(); }
  // What waits is given up into data as the bytes it is: its time ran out.
  void ReleaseHeld(std::string& data) { letters_.Release(data); }

 private:
  // UTF-8, then 0xFF doubled.
  size_t Convert(uint8_t byte, uint8_t* out) const;
  // Telnet out, then UTF-8 back to CP437.
  void Decode(const uint8_t* bytes, size_t size, std::string& data, std::string& replies);

  LineOptions options_;
  bool binary_ = false;
  TelnetInput telnet_;
  Utf8Input utf8_;
  Utf8LetterInput letters_;
  std::string keys_;  // between the two input stages, kept to spare allocations
  SequenceTail tail_;  // after the two stages, while a probe's answer goes on
};
