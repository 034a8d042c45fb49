// The kit back as at program load, for a program that runs the kit more than
// once (the tests): the door record and the state the kit keeps of the run.
#pragma once

void ResetKit();
