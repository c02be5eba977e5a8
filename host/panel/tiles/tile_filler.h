#pragma once
// Makes the tiles of a long list on the main thread a slice at a time: each
// slice makes tiles for at most a frame's worth of time and the rest waits for
// the next turn of the event loop, so a list of a hundred thousand sites never
// holds the wall's main thread (its commands, its viewers) for long. The
// records not made yet stay here, in order, so whoever writes the list out or
// sends it can add them after the tiles.
//
//   filler_.start(this, std::move(records), [this](Record&& r) { makeTile(std::move(r)); }, [this] { ... });
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <span>
#include <vector>

namespace panel {

template <class Record>
class TTileFiller {
public:
    using Make = std::function<void(Record&& record)>;
    using Done = std::function<void()>;
    static constexpr qint64 kSliceNs = 8'000'000;  // half a frame at 60 Hz

    // Forgets what an earlier start left and makes the first slice at once: a
    // short list is whole when this returns.
    void start(QObject* context, std::vector<Record> records, Make make, Done done = {}) {
        records_ = std::move(records);
        next_ = 0;
        make_ = std::move(make);
        done_ = std::move(done);
        context_ = context;
        slice();
    }
    // Makes every tile still to come now (an edit that needs the whole list).
    void finish() {
        while (next_ < records_.size()) makeNext();
        complete();
    }
    // Drops the records still to come (the list is being cleared).
    void drop() {
        records_.clear();
        next_ = 0;
        make_ = nullptr;
        done_ = nullptr;
    }
    bool filling() const { return next_ < records_.size(); }
    std::span<const Record> rest() const { return std::span(records_).subspan(next_); }

private:
    void makeNext() {
        Record r = std::move(records_[next_++]);
        if (make_) make_(std::move(r));
    }
    void complete() {
        Done done = std::move(done_);
        records_.clear();
        next_ = 0;
        make_ = nullptr;
        done_ = nullptr;
        if (done) done();
    }
    void slice() {
        scheduled_ = false;
        if (!filling()) {
            if (make_ || done_) complete();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        do makeNext();
        while (filling() && clock.nsecsElapsed() < kSliceNs);
        if (!filling()) {
            complete();
            return;
        }
        if (scheduled_ || !context_) return;
        scheduled_ = true;
        QTimer::singleShot(0, context_.data(), [this] { slice(); });
    }

    std::vector<Record> records_;
    size_t next_ = 0;
    Make make_;
    Done done_;
    QPointer<QObject> context_;
    bool scheduled_ = false;
};

}  // namespace panel
