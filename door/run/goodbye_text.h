// The good-bye text of the door exit: the program's two exit lines, or the
// standard "Closing Door" sequence when the first is blank; nothing when
// ExitLine1Color is -1.
#pragma once

// Starts the good-bye from its first piece.
void ShowGoodbye();
// Goes on after the piece that was showing when the exit was re-entered (a lost
// carrier during the good-bye): the rest is shown, by then only locally.
void ResumeGoodbye();
