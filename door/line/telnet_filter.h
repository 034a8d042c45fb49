// Telnet on the caller's line: what arrives is a stream of data bytes with
// commands in it (IAC and a command byte, option negotiation, sub-negotiations
// up to IAC SE), and what leaves must double every 0xFF. The input side keeps
// the data, answers negotiation and drops everything else; it holds no more than
// its state between bytes, so a sequence cut at any byte goes on with the next
// read and an endless sub-negotiation costs nothing but the bytes it swallows.
//
// Options: the door will echo and suppress go-ahead (offered when it owns the
// socket), and takes binary transmission either way when asked; everything else
// is refused once, so a peer that repeats itself gets no stream of answers.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace telnet {
constexpr uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240;
constexpr uint8_t Binary = 0, Echo = 1, SuppressGoAhead = 3;
}  // namespace telnet

class TelnetInput {
 public:
  // The negotiation that starts a session the door owns: WILL ECHO, WILL SGA.
  std::string Offer();
  // Takes one byte off the line: a data byte goes to data, an answer the peer
  // must get goes to replies (to be sent as they are, not escaped again).
  void Take(uint8_t byte, std::string& data, std::string& replies);
  // Binary transmission both ways for a file transfer: asks for each side that
  // is not binary yet (WILL and DO TRANSMIT-BINARY), so that a client in NVT
  // mode neither drops the NUL after a CR nor adds one; EndBinary gives back
  // only what BeginBinary asked for. Each returns what to send.
  std::string BeginBinary();
  std::string EndBinary();

 private:
  enum class State { Data, Command, Option, Sub, SubCommand };
  void Negotiate(uint8_t command, uint8_t option, std::string& replies);

  State state_ = State::Data;
  uint8_t command_ = 0;
  std::array<bool, 256> ours_{};     // options the door has on
  std::array<bool, 256> theirs_{};   // options the peer has on
  std::array<bool, 256> refused_{};  // options already refused once
  bool askedOurs_ = false, askedTheirs_ = false;  // binary asked for by BeginBinary
  bool awaitOurs_ = false, awaitTheirs_ = false;  // and the peer's answer not in yet
};

// One byte for the caller as the line carries it: 0xFF becomes IAC IAC.
// Returns the count written to out (1 or 2).
size_t TelnetEscape(uint8_t byte, uint8_t* out);
