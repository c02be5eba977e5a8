#pragma once
// Moves one title's text through its area. A thread of the title's own works
// out the offset pass by pass; the main thread reads it (snapshot) and moves
// the window, since only the main thread touches widgets. A text that has left
// the area comes back at the opposite edge, for every direction.
#include <QPoint>
#include <QSize>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace ticker {

// Pixels per step: a twohundredth of the text window's height (text in a
// line) or width (in a column), to the nearest pixel, 2 to 4.
int scrollStep(uint8_t toword, QSize text);

struct MoverGeometry {
    QSize area;
    QSize text;
};

// One step of the mover for a direction (1 left, 2 right, 3 up, 4 down;
// others stand still), wrapping to the far edge once the text is wholly out.
QPoint moveOneStep(uint8_t direction, QPoint at, int step, const MoverGeometry& g, bool* wrapped = nullptr);

class TThread_ScrollTitle {
public:
    struct Motion {
        bool used = false;
        uint8_t speed = 0;
        uint8_t direction = 0;
    };
    struct Snapshot {
        QPoint at;          // the text window's place in the area
        uint64_t passes = 0;  // mover calls that moved the text
        uint64_t wraps = 0;
        int step = 0;
        uint64_t generation = 0;  // counts setGeometry calls
    };
    // Called after each pass with the time it started (for the step-time bench).
    using PassProbe = std::function<void(std::chrono::steady_clock::time_point)>;

    explicit TThread_ScrollTitle(std::chrono::milliseconds period, PassProbe probe = {});
    ~TThread_ScrollTitle();  // stops and joins within one period
    TThread_ScrollTitle(const TThread_ScrollTitle&) = delete;
    TThread_ScrollTitle& operator=(const TThread_ScrollTitle&) = delete;

    // A new layout: the mover starts again from `at`.
    void setGeometry(const MoverGeometry& g, QPoint at, int step);
    void setMotion(const Motion& m);
    // Holds the text still while it is laid out again.
    void pause();
    Snapshot snapshot() const;

private:
    void run();
    void pass();

    const std::chrono::milliseconds period_;
    const PassProbe probe_;
    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wake_;
    bool stop_ = false;
    bool laidOut_ = false;
    MoverGeometry geometry_;
    Motion motion_;
    Snapshot state_;
    std::thread thread_;
};

}  // namespace ticker
