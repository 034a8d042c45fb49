// The door's small DOS and BIOS routines: file search, file-sharing set-up,
// translated character output, weekday, exit code and in-place byte transforms.
// Arguments by reference as the kit passes them; none reports an error.
#pragma once

#include <cstdint>
#include <string>

// DOS find first: the first entry matching fileSpec (ended by a 0 byte) under
// the attribute mask, written into work as DOS fills its transfer area; result
// 0, or the DOS error code (2, 3 or 18).
void DosFindFirst(const std::string& fileSpec, int16_t& attributes, std::string& work,
                  int16_t& result);
// -1 when file sharing is loaded (DOS 3 or later answers), else 0.
void ShareInstalled(int16_t& flag);
// How often and how long a locked open is retried.
void SetShareRetry(int16_t& retries, int16_t& delay);
// Shows the character translated through table on the local screen as DOS
// would (tab, backspace, form feed; 0 and FFh hidden), never onto row 25;
// row and column are where the cursor is then.
void ShowTranslatedChar(std::string& character, const std::string& table, int16_t& row,
                        int16_t& column);
// Today's weekday, 1 Sunday .. 7 Saturday.
void GetWeekday(int16_t& result);
// The program's exit code (its low byte) at its end, by a hook on DOS's terminate.
void SetDosExitCode(int16_t& code);
// Each byte XOR the low byte of mask.
void XorWithMask(std::string& text, int16_t& mask);
// Each byte XOR the key's bytes in turn.
void XorWithKey(std::string& text, const std::string& key);
// The same with the high bit flipped as well.
void XorWithKeyFlip(std::string& text, const std::string& key);
// The bytes in reverse order.
void ReverseInPlace(std::string& text);
