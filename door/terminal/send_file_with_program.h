// A file sent to the caller by a transfer program (sz for ZMODEM): the door
// lends it the caller's line for the transfer's length and takes it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SendFileEnd { Sent, NotStarted, Incomplete };

struct SendFileOutcome {
  SendFileEnd end = SendFileEnd::NotStarted;
  // Why, when not Sent, for the log and the screens: printable ASCII only
  // ("sz: No such file or directory", "sz ended with status 128").
  std::string reason;
  std::uint64_t bytesToCaller = 0, bytesFromCaller = 0;
};

// Runs command with path added as its last word (the program found on PATH,
// no shell) and relays between its standard input and output and the caller's
// line, binary for the transfer's length; its error output goes to the door
// log, line by line, without control bytes. The local console shows the
// progress and nothing of the transfer's bytes. The sysop's keys act, the
// keyboard time-out counts from the caller's last byte or the last he took,
// and the time limit holds: a key or a limit that ends the run, and a lost
// carrier, stop the program (and what it started) before the run ends as it
// always does.
// Returns when the program has ended: Sent when it ended with status 0;
// NotStarted when it could not start, or for a local caller.
SendFileOutcome SendFileWithProgram(const std::vector<std::string>& command,
                                    const std::string& path);
