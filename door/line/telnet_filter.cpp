// The telnet input state machine and the escaping of output.
#include "door/line/telnet_filter.h"

using namespace telnet;

namespace {

bool WeOffer(uint8_t option) { return option == Echo || option == SuppressGoAhead || option == Binary; }
bool WeAccept(uint8_t option) { return option == SuppressGoAhead || option == Binary; }

void Reply(std::string& replies, uint8_t command, uint8_t option) {
  replies += static_cast<char>(Iac);
  replies += static_cast<char>(command);
  replies += static_cast<char>(option);
}

}  // namespace

std::string TelnetInput::Offer() {
  std::string offer;
  for (uint8_t option : {Echo, SuppressGoAhead}) {
    ours_[option] = true;
    Reply(offer, Will, option);
  }
  return offer;
}

// Taken as on when asked, as Offer does: the peer's agreement needs no answer,
// and its refusal turns the side off again without one (it answers our ask).
std::string TelnetInput::BeginBinary() {
  std::string asked;
  askedOurs_ = awaitOurs_ = !ours_[Binary];
  askedTheirs_ = awaitTheirs_ = !theirs_[Binary];
  if (askedOurs_) {
    ours_[Binary] = true;
    Reply(asked, Will, Binary);
  }
  if (askedTheirs_) {
    theirs_[Binary] = true;
    Reply(asked, Do, Binary);
  }
  return asked;
}

std::string TelnetInput::EndBinary() {
  std::string given;
  if (askedOurs_ && ours_[Binary]) {
    ours_[Binary] = false;
    Reply(given, Wont, Binary);
  }
  if (askedTheirs_ && theirs_[Binary]) {
    theirs_[Binary] = false;
    Reply(given, Dont, Binary);
  }
  askedOurs_ = askedTheirs_ = awaitOurs_ = awaitTheirs_ = false;
  return given;
}

// Answers only a change of state, so two sides never answer each other forever.
void TelnetInput::Negotiate(uint8_t command, uint8_t option, std::string& replies) {
  if (option == Binary) {
    bool& awaited = command == Do || command == Dont ? awaitOurs_ : awaitTheirs_;
    const bool answer = awaited;
    awaited = false;
    if (answer && (command == Dont || command == Wont)) {
      (command == Dont ? ours_ : theirs_)[Binary] = false;
      return;
    }
  }
  switch (command) {
    case Do:
      if (ours_[option]) return;
      if (WeOffer(option)) {
        ours_[option] = true;
        Reply(replies, Will, option);
      } else if (!refused_[option]) {
        refused_[option] = true;
        Reply(replies, Wont, option);
      }
      return;
    case Dont:
      if (!ours_[option]) return;
      ours_[option] = false;
      Reply(replies, Wont, option);
      return;
    case Will:
      if (theirs_[option]) return;
      if (WeAccept(option)) {
        theirs_[option] = true;
        Reply(replies, Do, option);
      } else if (!refused_[option]) {
        refused_[option] = true;
        Reply(replies, Dont, option);
      }
      return;
    default:  // Wont
      if (!theirs_[option]) return;
      theirs_[option] = false;
      Reply(replies, Dont, option);
      return;
  }
}

void TelnetInput::Take(uint8_t byte, std::string& data, std::string& replies) {
  switch (state_) {
    case State::Data:
      if (byte == Iac)
        state_ = State::Command;
      else
        data += static_cast<char>(byte);
      return;
    case State::Command:
      if (byte == Iac) {
        data += static_cast<char>(Iac);
        state_ = State::Data;
      } else if (byte >= Will) {  // WILL, WONT, DO, DONT
        command_ = byte;
        state_ = State::Option;
      } else if (byte == Sb) {
        state_ = State::Sub;
      } else {
        state_ = State::Data;  // NOP, GA, AYT, BRK ...: nothing the door acts on
      }
      return;
    case State::Option:
      Negotiate(command_, byte, replies);
      state_ = State::Data;
      return;
    case State::Sub:  // window size, terminal type ...: read and dropped
      if (byte == Iac) state_ = State::SubCommand;
      return;
    case State::SubCommand:
      if (byte == Iac || byte == Sb) {
        state_ = State::Sub;  // a doubled 0xFF inside, or a stray SB: still inside
      } else if (byte == Se) {
        state_ = State::Data;
      } else {
        // A peer that never closed the sub-negotiation and sent a command:
        // the sub-negotiation ends here and the command is read as one.
        state_ = State::Command;
        Take(byte, data, replies);
      }
      return;
  }
}

size_t TelnetEscape(uint8_t byte, uint8_t* out) {
  out[0] = byte;
  if (byte != Iac) return 1;
  out[1] = Iac;
  return 2;
}
