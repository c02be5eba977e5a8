#pragma once
// A System V shared-memory segment attached on both sides of one X connection
// (MIT-SHM): pictures in it cross to or from the server without being copied
// through the connection. A remote server or one in another IPC namespace
// refuses every segment; callers then fall back to plain requests.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstddef>

namespace platform::detail {

class XSharedSegment {
public:
    explicit XSharedSegment(Display* display) : display_(display) {}
    ~XSharedSegment() { drop(); }
    XSharedSegment(const XSharedSegment&) = delete;
    XSharedSegment& operator=(const XSharedSegment&) = delete;

    // A segment of at least bytes, attached on both sides; nullptr when that
    // failed, with why set to a short reason.
    char* ensure(size_t bytes, const char** why);
    void drop();
    XShmSegmentInfo& info() { return segment_; }

private:
    Display* display_;
    XShmSegmentInfo segment_{};
    size_t bytes_ = 0;
};

}  // namespace platform::detail
