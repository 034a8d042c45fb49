// The busy file of a door directory shared by two nodes.
#pragma once

// Another node's busy file ends the run with a notice; otherwise this node
// writes BusyFileName, which its exit deletes.
void NodeBusyCheck();
