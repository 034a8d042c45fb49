// The hook for a line's notices to the sysop.
#include "door/line/line_notice.h"

#include <atomic>

namespace {

std::atomic<LineNoticeHook> noticeHook{nullptr};

}  // namespace

void SetLineNoticeHook(LineNoticeHook hook) { noticeHook.store(hook); }

void ShowLineNotice(const std::string& text) {
  if (LineNoticeHook hook = noticeHook.load()) hook(text);
}
