// The store's welcome screen, shown once per run (and by the set-up utility).
#pragma once

// "Good Morning, " for hours 0-11, "Good AfterNoon, " 12-17, "Good Evening, " 18-23.
const char* GreetingForHour(int hour);
// Greeting, banner, title and notice, then a pause of the given length.
void ShowWelcome(int pauseSeconds);
