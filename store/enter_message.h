// Main-menu item 4: the caller writes the vendor a message (a subject and up to
// 15 lines) and saves it to MESSAGE.TXT, starts over, or drops it.
#pragma once

void EnterMessage();
