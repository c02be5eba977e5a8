#pragma once
// A window of a stand-in player inside another program's window (a viewer's),
// as a real player makes one: the X server fills it with its colour, so a test
// reading the parent's pixels sees that colour wherever it lies.
#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {

class XChildWindow {
public:
    // nullptr when the display or the parent cannot be reached.
    static std::unique_ptr<XChildWindow> open(const std::string& display, uint64_t parent, uint32_t colour);
    // No window of its own: fitParent fills the parent itself with the colour,
    // as a video player draws its pictures straight into a viewer's window
    // (what it drew stays there until the parent is painted again).
    static std::unique_ptr<XChildWindow> painter(const std::string& display, uint64_t parent, uint32_t colour);
    ~XChildWindow();
    XChildWindow(const XChildWindow&) = delete;
    XChildWindow& operator=(const XChildWindow&) = delete;
    uint64_t id() const;  // the parent's, for a painter
    // Follows the parent's size (a painter paints it again); call now and then.
    void fitParent();

private:
    struct Impl;
    explicit XChildWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
