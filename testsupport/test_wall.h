#pragma once
// A real X server with a wall of monitors (scripts/test-wall.sh) for tests that
// need real windows or the display's own monitor list. Started per object and
// ended, by its pid, when the object goes.
//
//   testsupport::TestWall wall{2, 2, 1920, 1080};
//   if (!wall.started()) GTEST_SKIP() << wall.failure();
#include <string>
#include <vector>

#include "testsupport/scratch.h"

namespace testsupport {

class TestWall {
public:
    // columns x rows monitors of width x height, named WALL-1 ... row by row.
    TestWall(int columns, int rows, int width, int height);
    ~TestWall();
    TestWall(const TestWall&) = delete;
    TestWall& operator=(const TestWall&) = delete;

    bool started() const { return !display_.empty(); }
    // ":N"; empty when the server could not start.
    const std::string& display() const { return display_; }
    // Why it did not start, with where to look.
    const std::string& failure() const { return failure_; }

private:
    bool runScript(const std::vector<std::string>& arguments);

    ScratchDir dir_;  // config, log and pid file of this wall's server
    std::string display_;
    std::string failure_;
};

// Points this process's monitors at an X display (nullptr: none, headless),
// dropping any layout a case gave: the next monitor query reads the display.
void useDisplay(const char* display);

}  // namespace testsupport
