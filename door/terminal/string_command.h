// The kit's string commands: a command word in CommandWord, its text in
// CommandArgument, the answer in CommandResult (all fields of the door record).
#pragma once

// Upper-cases CommandWord in place and runs the first command whose letters it
// begins with; a word that begins with none leaves CommandResult as it was.
void StringCommand();
