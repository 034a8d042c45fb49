// The node's tag file: keyword tagging appends the entries a caller tags, the
// printer menu prints and erases them. Each node has its own file, and each run
// starts without one: what a run tags is that run's caller's alone.
#pragma once

#include <string>
#include <vector>

// "Quintar" + NodeNumber + ".TXT", the name tagging creates the file with; the
// DOS layer finds it again in any letter case.
std::string TagFileName();
// The same name as the printer menu's texts spell it: "Quintar" + node + ".Txt".
std::string TagFileShownName();
// The eight lines that open a new tag file: the vendor's address block and who
// the information was sent to, and when.
std::vector<std::string> TagFileHeader();
// At the start of a run, once the drop file has named the node: a tag file an
// earlier run on the node left is removed, and the door log says so.
void RemoveLeftoverTagFile();
