#pragma once
// Drawing on and reading back a real X display (a TestWall's), for tests of
// what reaches the screen. Pixels are 0x00RRGGBB; reads come back with the pad
// byte cleared so they compare with what was drawn.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace testsupport {

struct CanvasRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class XCanvas {
public:
    explicit XCanvas(const std::string& display);
    ~XCanvas();
    XCanvas(const XCanvas&) = delete;
    XCanvas& operator=(const XCanvas&) = delete;

    bool opened() const;
    // Puts colour(x, y) (desktop coordinates) into r of the root window.
    void paintRoot(const CanvasRect& r, const std::function<uint32_t(int x, int y)>& colour);
    // A mapped window without decoration, filled with colour (black unless
    // given; the server repaints it whenever it is uncovered); 0 when it
    // could not be made or shown within a few seconds.
    uint64_t showWindow(const CanvasRect& r, uint32_t colour = 0);
    void destroyWindow(uint64_t window);
    // width x height pixels of the window (0 at 0), row by row; empty on failure.
    std::vector<uint32_t> readWindow(uint64_t window, int width, int height);
    // What the screen shows in r (desktop coordinates), whichever windows lie there.
    std::vector<uint32_t> readScreen(const CanvasRect& r);
    // Where the pointer stands (desktop coordinates); nullopt on failure.
    std::optional<std::pair<int, int>> pointer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
