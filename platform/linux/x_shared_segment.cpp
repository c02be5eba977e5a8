#include "platform/linux/x_shared_segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/linux/x_error_trap.h"

namespace platform::detail {

void XSharedSegment::drop() {
    if (!bytes_) return;
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    segment_ = {};
    bytes_ = 0;
}

char* XSharedSegment::ensure(size_t bytes, const char** why) {
    if (bytes_ >= bytes) return segment_.shmaddr;
    drop();
    XShmSegmentInfo s{};
    s.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (s.shmid < 0) {
        *why = "shmget failed";
        return nullptr;
    }
    s.shmaddr = static_cast<char*>(shmat(s.shmid, nullptr, 0));
    s.readOnly = False;
    int error = 0;
    if (s.shmaddr != reinterpret_cast<char*>(-1)) {
        XErrorTrap trap(display_);
        XShmAttach(display_, &s);
        error = trap.sync();
    }
    // Marked for removal now, so that it goes with the last detach even if we crash.
    shmctl(s.shmid, IPC_RMID, nullptr);
    if (s.shmaddr == reinterpret_cast<char*>(-1)) {
        *why = "shmat failed";
        return nullptr;
    }
    if (error) {
        shmdt(s.shmaddr);
        *why = "the server refused the segment";
        return nullptr;
    }
    segment_ = s;
    bytes_ = bytes;
    return segment_.shmaddr;
}

}  // namespace platform::detail
