#pragma once
// Loads the tiles of a long list without holding the main thread: the file is
// read and decoded on a thread of its own, and the tiles are then made on the
// main thread a slice at a time, each slice making tiles for at most a frame's
// worth of time while the rest waits for the next turn of the event loop. So a
// list of a hundred thousand sites never holds the wall's main thread (its
// commands, its viewers) for long. The records not made yet stay here, in
// order, so whoever writes the list out or sends it adds them after the
// tiles; asking for them while the decoding runs waits for it.
//
//   filler_.start(this, Where::OwnThread, [file] { return decode(file); },
//                 [this](Record&& r) { makeTile(std::move(r)); });
#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <future>
#include <span>
#include <vector>

namespace panel {

template <class Record>
class TTileFiller {
public:
    using Decode = std::function<std::vector<Record>()>;
    using Make = std::function<void(Record&& record)>;
    using Done = std::function<void()>;
    static constexpr qint64 kSliceNs = 8'000'000;  // half a frame at 60 Hz

    TTileFiller() = default;
    TTileFiller(const TTileFiller&) = delete;
    TTileFiller& operator=(const TTileFiller&) = delete;
    ~TTileFiller() { drop(); }

    enum class Where { Here, OwnThread };
    // Forgets what an earlier start left. decode runs here (a short file: the
    // first slice is made at once, and a short list is whole on return) or on
    // its own thread, where it touches nothing of the list's; make and done
    // run on context's thread.
    void start(QObject* context, Where where, Decode decode, Make make, Done done = {}) {
        drop();
        context_ = context;
        make_ = std::move(make);
        done_ = std::move(done);
        if (where == Where::Here) {
            records_ = decode();
            slice();
            return;
        }
        const unsigned generation = generation_;
        decoding_ = std::async(std::launch::async, [this, context, generation, decode = std::move(decode)] {
            auto records = decode();
            QMetaObject::invokeMethod(context, [this, generation] {
                if (generation == generation_) slice();
            }, Qt::QueuedConnection);
            return records;
        });
    }
    // Makes every tile still to come now (an edit that needs the whole list).
    void finish() {
        takeDecoded();
        while (next_ < records_.size()) makeNext();
        if (make_ || done_) complete();
    }
    // Drops the records still to come (the list is being cleared), waiting
    // for a decoding that runs.
    void drop() {
        ++generation_;
        if (decoding_.valid()) decoding_.wait();
        decoding_ = {};
        records_.clear();
        next_ = 0;
        make_ = nullptr;
        done_ = nullptr;
    }
    bool filling() const { return decoding_.valid() || next_ < records_.size(); }
    // The records still to come; waits for the decoding when it runs.
    std::span<const Record> rest() const {
        takeDecoded();
        return std::span(records_).subspan(next_);
    }

private:
    void takeDecoded() const {
        if (!decoding_.valid()) return;
        records_ = decoding_.get();
        next_ = 0;
    }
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
        takeDecoded();
        QElapsedTimer clock;
        clock.start();
        while (next_ < records_.size() && clock.nsecsElapsed() < kSliceNs) makeNext();
        if (next_ < records_.size()) {
            const unsigned generation = generation_;
            QTimer::singleShot(0, context_, [this, generation] {
                if (generation == generation_) slice();
            });
            return;
        }
        if (make_ || done_) complete();
    }

    // Mutable: a const reader of the rest may be the one that takes the
    // decoded records over.
    mutable std::future<std::vector<Record>> decoding_;
    mutable std::vector<Record> records_;
    mutable size_t next_ = 0;
    Make make_;
    Done done_;
    QObject* context_ = nullptr;
    unsigned generation_ = 0;
};

}  // namespace panel
