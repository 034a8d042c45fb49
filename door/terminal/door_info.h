// The door record: one program-wide instance, zeroed at load, shared by the door
// program and every kit operation. Numbers the kit calls "number" are floats;
// flags are 1/0 (kit) or -1/0 (the BBS's, from and back to the drop file).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "door/terminal/fixed_text.h"

// The run's way out, in order; each stage holds the ones before it. Ending:
// the sysop's F8 or the keyboard time-out ends the run, so an output wait that
// stalls gives up instead of holding the end back. TimeUp: the time-up notice
// was given (it comes once). Exiting: the exit has begun; the time checks of its
// own output return at once, and a signal does not start it again.
enum class RunState { Running, Ending, TimeUp, Exiting };

struct DoorInfoRecord {
  // configuration and drop-file choice
  std::string DropFilePath, BbsName, SysopFirstName, SysopLastName, SysopName;
  std::string DropFileKind, CommandTail;

  // the caller
  std::string UserName;
  FixedText<24> UserCity;
  FixedText<13> UserHomePhone, UserBusinessPhone;
  FixedText<12> UserPassword;
  int16_t UserSecurity = 0, UserTimesOn = 0;
  FixedText<20> UserLastDateOn;
  FixedText<1> UserExpertFlag;
  FixedText<5> UserProtocol;
  FixedText<50> UserConferences;
  float UserRecordNumber = 0, GraphicsMode = 0, NodeNumber = 0;
  // DOOR.SYS and CALLINFO.BBS fields carried to the write-back
  int16_t UserLastConference = 0, UserUploads = 0, UserDownloads = 0;
  FixedText<10> UserExpiryText, UserLastDirScan;
  double UserTotalDownloadBytes = 0, DownloadLimitK = 0;
  int16_t UserElapsedMinutes = 0, UserPageLength = 0;
  FixedText<5> LogonTime;
  int16_t CallinfoNumber1 = 0, CallinfoNumber3 = 0;
  double CallinfoNumber2 = 0;

  // the line
  int32_t BaudRate = 0;  // 1 = local run
  std::string ComPortName;
  float ComPortNumber = 0, DataBits = 0;

  // time
  float MinutesAllowed = 0, TimeUpMinute = 0, TimeLeft = 0, CreditMinutes = 0;
  std::string TimeIn;
  FixedText<5> TimeOnText;
  // An allowance of a day or more cannot be a minute of the day: such a run
  // counts its minutes from the absolute clock instead (TimeLongAllowance 1).
  float TimeLongAllowance = 0;
  double TimeStartAbsolute = 0;

  // BBS flags carried to the write-back
  float PageBell = 0, CallerAlarm = 0, SysopNextFlag = 0, ExitToDosFlag = 0;
  float PrinterToggle = 0, ScreenDisplayFlag = 0;

  // the door program's own settings
  std::string ProgramName, ProgramVersion, ExitLine1, ExitLine2, BusyFileName;
  float ExitLine1Color = 0, ExitLine2Color = 0, UpperCaseInput = 0, ShareLoaded = 0;
  float BusyFileCreated = 0;

  // kit tables and constants
  std::array<std::string, 16> AnsiCodes;
  std::string AnsiBlink, AnsiReset, AnsiUnderline, AnsiReverse, AllCodes;
  int Black = 0, Blue = 0, Green = 0, Cyan = 0, Red = 0, Magenta = 0, Brown = 0,
      White = 0, Gray = 0, LightBlue = 0, LightGreen = 0, LightCyan = 0, LightRed = 0,
      LightMagenta = 0, Yellow = 0, BrightWhite = 0;
  int ConstOne = 0, ConstZero = 0, ConstTrue = 0;
  std::string FileNotFoundText, SysopAbsentText;

  // terminal-layer state
  std::string InputText, CommandWord, CommandArgument, CommandResult;
  // the key of the two coder commands (empty unless the door program sets it)
  std::string CoderKey;
  float Indent = 0, RemoteOnly = 0, LastColor = 0;
  // the colour sequence last sent by highlighted text or by a chat's echo
  std::string HighlightCode;
  float TimeWarningStage = 0, NoNewlineAfterInput = 0;

  // how far the run is on its way out; it only moves on (RaiseRunState)
  RunState Run = RunState::Running;
};

// The one record of the program.
extern DoorInfoRecord DoorInfo;
// Moves the run state on to state; a state already past it stays.
void RaiseRunState(RunState state);
// The record back as at program load (ResetKit resets the rest of the kit with it).
void ResetDoorInfo();
