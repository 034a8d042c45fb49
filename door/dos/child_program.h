// A program the door runs beside itself (the printer's spooler, a file
// transfer): started as any program would be, with only the descriptors it is
// given, and ended with its whole process group so nothing is left behind.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

class ChildProgram {
 public:
  // One of the child's standard descriptors: a pipe whose other end is the
  // door's, /dev/null, or a descriptor the door holds (kept open by the door).
  struct Stream {
    enum class Kind { Pipe, Null, Given };
    Kind kind = Kind::Null;
    int fd = -1;
  };
  static Stream Pipe() { return {Stream::Kind::Pipe, -1}; }
  static Stream Null() { return {Stream::Kind::Null, -1}; }
  static Stream Given(int fd) { return {Stream::Kind::Given, fd}; }

  ChildProgram() = default;
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  // A child still running is stopped (Stop), the door's pipe ends closed.
  ~ChildProgram();

  // Starts program (found on PATH when it holds no "/") with argv (argv[0]
  // first). The door's ends of the pipes are non-blocking when nonBlocking.
  // The child gets every signal disposition at its default and nothing blocked,
  // no descriptor but its three, and a session (and process group) of its own,
  // with no terminal to open. false with errno set when it cannot start.
  bool Start(const std::string& program, const std::vector<std::string>& argv, Stream input,
             Stream output, Stream errorOutput, bool nonBlocking);

  // The door's ends of the pipes (-1 where the stream is no pipe, or closed).
  int Input() const { return input_; }
  int Output() const { return output_; }
  int ErrorOutput() const { return errorOutput_; }
  void CloseInput();
  void CloseOutput();
  void CloseErrorOutput();

  pid_t Pid() const { return pid_; }
  // Started and not reaped yet.
  bool Running() const { return pid_ > 0; }
  // A descriptor that polls readable once the child has ended (-1 when the
  // system has none: then the end shows as the output pipe's end).
  int EndFd() const { return pidFd_; }
  // Reaps the child if it has ended, without waiting: true with waitpid's
  // status then (also when reaped before).
  bool Ended(int& status);
  // Waits for the child's end; waitpid's status.
  int Wait();
  // SIGTERM to its process group, at most a short wait for the end, then
  // SIGKILL to the group; reaped. waitpid's status (of the child reaped before,
  // when it was).
  int Stop();

 private:
  void Reaped(int status);

  pid_t pid_ = -1;
  int pidFd_ = -1;
  int input_ = -1, output_ = -1, errorOutput_ = -1;
  int status_ = 0;
  bool reaped_ = false;
};

// While it stands, a write to a child that stopped reading gives EPIPE, and
// does not end the door with SIGPIPE.
class PipeSignalHeld {
 public:
  PipeSignalHeld();
  ~PipeSignalHeld();
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t previous_, pending_;
};

// "ended with status N" or "ended by signal N" for waitpid's status.
std::string ChildEndText(int status);
