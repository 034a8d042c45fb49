// The door's small DOS and BIOS routines: file search, file-sharing set-up,
// translated character output, weekday, exit code and in-place byte transforms.
// Arguments by reference as the kit passes them; none reports an error.
#pragma once

#include <cstdint>
#include <string>

void DosFindFirst(const std::string& fileSpec, int16_t& attributes, std::string& work,
                  int16_t& result);
void ShareInstalled(int16_t& flag);
void SetShareRetry(int16_t& retries, int16_t& delay);
void ShowTranslatedChar(std::string& character, const std::string& table, int16_t& row,
                        int16_t& column);
void GetWeekday(int16_t& result);
void SetDosExitCode(int16_t& code);
void XorWithMask(std::string& text, int16_t& mask);
void XorWithKey(std::string& text, const std::string& key);
void XorWithKeyFlip(std::string& text, const std::string& key);
void ReverseInPlace(std::string& text);
