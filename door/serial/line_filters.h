// What a host line does to the caller's bytes between the UART and the
// descriptor, as its settings ask: UTF-8 next to the caller's terminal and
// telnet next to the socket. Output: CP437 -> UTF-8 -> 0xFF doubled. Input:
// telnet commands out -> UTF-8 back to CP437. With no settings, bytes pass as
// they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "door/serial/charset_probe.h"
#include "door/serial/line_setting.h"
#include "door/serial/telnet_filter.h"
#include "door/serial/utf8_filter.h"

class LineFilters {
 public:
  // The most bytes one byte from the UART can become.
  static constexpr size_t kMaxOutput = 4;

  LineFilters() = default;
  explicit LineFilters(const LineOptions& options) : options_(options) {}

  bool Telnet() const { return options_.telnet; }
  // The caller's terminal was found to draw UTF-8 (or not) after the line opened.
  void SetUtf8(bool on);
  // The rest of a sequence the charset probe saw begun is dropped from the
  // keys that follow, up to its end.
  void DropSequenceTail(const SequenceTail& tail) { tail_ = tail; }
  // The session's opening negotiation (empty without telnet).
  std::string Offer();
  size_t Output(uint8_t byte, uint8_t* out) const;
  // Bytes read from the descriptor: the caller's keys into data, telnet answers
  // into replies.
  void Input(const uint8_t* bytes, size_t size, std::string& data, std::string& replies);

 private:
  // Telnet out, then UTF-8 back to CP437.
  void Decode(const uint8_t* bytes, size_t size, std::string& data, std::string& replies);

  LineOptions options_;
  TelnetInput telnet_;
  Utf8Input utf8_;
  std::string keys_;  // between the two input stages, kept to spare allocations
  SequenceTail tail_;  // after the two stages, while a probe's answer goes on
};
