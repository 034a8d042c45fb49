// The kit's file viewer: a text file typed on both screens, page by page.
#pragma once

#include <string>

// Types the file: with ansiVariant not 0 and an ANSI caller (GraphicsMode 1)
// the file name + "G." instead when it exists; with paging 1 the "MORE"
// question after every 24 lines; a blank from the caller or the local keyboard
// stops the listing after the current line; with closingPrompt 1 the
// press-any-key prompt at the end. A missing file shows FileNotFoundText in
// light red with a bell.
void ShowFile(const std::string& fileName, int ansiVariant, int paging, int closingPrompt);
