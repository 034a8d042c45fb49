// The string commands that are more than a line each, for the command table.
#pragma once

// "MORE": the paging question; CommandResult "Y", "N" or "C".
void AskMore();
// "PRES": the press-any-key prompt.
void AskAnyKey();
// "NAME": CommandArgument with each word capitalised, through StringWork.
void CapitaliseName();
