#pragma once
// Loading threads, one per file asked for. Each posts its result to the form
// as message $0466; only the result of the latest request counts, so a slow
// decode never replaces a picture asked for after it.
#include <QObject>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "players/small/pictureplayer/picture_source.h"

namespace pictureplayer {

constexpr int kEmbedMessage = 0x0464;
constexpr int kPictureLoadedMessage = 0x0466;
constexpr int kFitMessage = 0x0468;

// The payload of kPictureLoadedMessage.
struct LoadedPicture {
    uint64_t request = 0;  // compare with TPictureLoader::latestRequest()
    std::filesystem::path file;
    PictureLoad load;
};

class TPictureLoader {
public:
    // The viewer's size now, where there is one.
    using FitSize = std::function<std::optional<QSize>()>;
    // target must outlive the loader.
    explicit TPictureLoader(QObject* target, FitSize fitSize = {}) : target_(target), fitSize_(std::move(fitSize)) {}
    // Waits for the threads still decoding; their results are dropped.
    ~TPictureLoader();
    TPictureLoader(const TPictureLoader&) = delete;
    TPictureLoader& operator=(const TPictureLoader&) = delete;

    // Any thread. Returns the request's number.
    uint64_t load(const std::filesystem::path& file);
    uint64_t latestRequest() const { return latest_.load(); }

private:
    struct Job {
        std::atomic<bool> done{false};
        std::jthread thread;
    };

    QObject* const target_;
    const FitSize fitSize_;
    std::atomic<uint64_t> latest_{0};
    std::mutex mutex_;  // guards jobs_
    std::list<std::unique_ptr<Job>> jobs_;
};

}  // namespace pictureplayer
