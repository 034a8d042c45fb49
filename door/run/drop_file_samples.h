// Drop files as BBSs write them, for the tests: the PCBOARD.SYS records built
// field by field, and the text files as lists of lines that a test may change.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "door/run/record_fields.h"

// PCBoard 14: a local caller on node 3 with 45 minutes, ANSI, port digit 0.
inline std::string Pcb14Record() {
  std::string r(PcbRecordSize, ' ');
  PutRecordText(r, 0, 2, "-1");      // display
  PutRecordText(r, 2, 2, "0 ");      // printer
  PutRecordText(r, 4, 2, "-1");      // page bell
  PutRecordText(r, 6, 2, "0 ");      // caller alarm
  PutRecordText(r, 8, 1, " ");       // sysop flag
  PutRecordText(r, 9, 2, "-1");      // error correcting
  PutRecordText(r, 11, 1, "Y");      // graphics
  PutRecordText(r, 12, 1, "A");      // node chat
  PutRecordText(r, 13, 5, "38400");  // DTE speed
  PutRecordText(r, 18, 5, "Local");  // connect speed
  PutRecordInt16(r, 23, 57);         // user record
  PutRecordText(r, 25, 15, "JOHN");
  PutRecordText(r, 40, 12, "SECRET");
  PutRecordInt16(r, 52, 720);
  PutRecordInt16(r, 54, 5);
  PutRecordText(r, 56, 5, "12:00");
  PutRecordInt16(r, 61, 60);
  PutRecordInt16(r, 63, 1024);
  r[65] = 0;                         // conference
  PutRecordInt16(r, 76, 0);
  PutRecordInt16(r, 78, 25);         // BBS minute count the credit goes to
  PutRecordText(r, 80, 4, ".ENG");
  PutRecordText(r, 84, 25, "JOHN DOE");
  PutRecordInt16(r, 109, 45);        // minutes left
  r[111] = 3;                        // node number
  PutRecordText(r, 112, 5, "02:00");
  PutRecordText(r, 125, 1, "0");     // port digit
  return r;
}

// PCBoard 12: a caller at 2400 with 30 minutes (1800 seconds).
inline std::string Pcb12Record() {
  std::string r(PcbRecordSize, ' ');
  PutRecordText(r, 0, 2, "-1");
  PutRecordText(r, 2, 2, "0 ");
  PutRecordText(r, 4, 2, "0 ");      // page bell
  PutRecordText(r, 6, 2, "-1");      // caller alarm
  PutRecordText(r, 8, 2, "  ");      // sysop flag
  PutRecordText(r, 10, 4, "2400");
  PutRecordText(r, 14, 27, "MARY SMITH");
  PutRecordText(r, 41, 15, "MARY");
  PutRecordText(r, 56, 2, "Y ");     // graphics
  PutRecordInt16(r, 70, 812);        // user record
  PutRecordFloat(r, 76, 1800.0f);    // seconds left
  return r;
}

// DOOR.SYS of a remote caller on COM1 at 2400, node 2, 60 minutes.
inline std::vector<std::string> DoorSysLines() {
  return {"COM1:", "2400", "8", "2", "N", "Y", "N", "Y", "0", "JOHN DOE", "SPRINGFIELD, IL",
          "555 123-4567", "555 765-4321", "SECRET", "110", "42", "12/24/26", "3600", "60",
          "GR", "N", "1,2,3", "4", "12/31/99", "57", "Z", "3", "4", "123456", "1024"};
}

// The same DOOR.SYS for a local run (port COM0:), as CR LF lines.
inline std::string LocalDoorSys() {
  std::vector<std::string> lines = DoorSysLines();
  lines[0] = "COM0:";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// CALLINFO.BBS of a remote caller (speed code 0: 2400) on COM1 with 30 minutes.
inline std::vector<std::string> CallinfoLines() {
  return {"MARY SMITH", "0", "PORTLAND, OR", "50", "30", "COLOR", "HIDDEN", "812", "12",
          "11:45", "11:33", "1 2 3", "0", "0", "2048", "65536", "555-222-3333",
          "12/24/26", "EXPERT", "Z", "12/20/26", "17", "23", "1", "5", "6", "8", "REMOTE",
          "COM1"};
}

// DORINFO1.DEF of a remote caller on COM1 at 2400 8N1 with 40 minutes.
inline std::vector<std::string> DorinfoLines() {
  return {"THE RBBS", "SAM", "SYSOP", "COM1", "2400 BAUD,N,8,1", "0", "PETER", "PAN",
          "NEVERLAND, NV", "1", "30", "40"};
}
