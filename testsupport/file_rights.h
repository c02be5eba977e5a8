#pragma once
// Tests of unreadable files and folders run as root here, and root reads
// whatever the mode bits say. While this object lives, the calling thread (and
// threads it starts) obeys the mode bits like any user; the rights come back
// when it goes. Nothing happens for an ordinary user.
namespace testsupport {

class ObeyFileModes {
public:
    ObeyFileModes();
    ~ObeyFileModes();
    ObeyFileModes(const ObeyFileModes&) = delete;
    ObeyFileModes& operator=(const ObeyFileModes&) = delete;

    // False when root's rights could not be set aside (the case cannot hold).
    bool holds() const { return holds_; }

private:
    bool dropped_ = false;
    bool holds_ = false;
};

}  // namespace testsupport
