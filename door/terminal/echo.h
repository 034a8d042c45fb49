// Echo of typed characters on both screens.
#pragma once

#include <string>

// Shows a typed character on both screens.
void EchoChar(const std::string& character);
// Takes the last character off text and erases it on both screens.
void EraseLastChar(std::string& text);
