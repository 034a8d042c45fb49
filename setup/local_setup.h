// qtreset, the local set-up utility: started like the store, it greets the user
// with the store's welcome, asks their name and writes it with 999 minutes into
// the local DOOR.SYS, so the store greets them by name when run without a BBS.
#pragma once

// The whole program; it ends the program itself, without the door exit.
[[noreturn]] void LocalSetup();
