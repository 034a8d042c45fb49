// The caller paging the sysop.
#pragma once

// Rings the sysop for up to 30 seconds; a blank from the caller gives up, a
// blank from the sysop starts a chat. With the page bell off, SysopAbsentText.
void PageSysop();
