/*
 * Gives each requested file its own thread, which decodes it, posts the result with its request
 * number to target_, then writes the bitmap cache if one is wanted. The thread sets done as its
 * last step, and the next load() clears such jobs away. The destructor asks the remaining threads
 * to stop and joins them.
 */
#include "players/small/pictureplayer/picture_loader.h"

#include <exception>

#include "platform/log.h"
#include "platform/messages.h"
#include "platform/thread.h"

namespace pictureplayer {
namespace {

const platform::Log gLog("pictureplayer");

}  // namespace

TPictureLoader::~TPictureLoader() {
    std::list<std::unique_ptr<Job>> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(jobs_);
    }
    // All are asked to stop before the first join, so none posts late while another is waited for.
    for (auto& job : jobs) job->thread.request_stop();
    jobs.clear();  // joins
}

uint64_t TPictureLoader::load(const std::filesystem::path& file) {
    const uint64_t request = ++latest_;
    auto job = std::make_unique<Job>();
    Job* raw = job.get();
    std::lock_guard lock(mutex_);
    // Removing a job joins its thread, which is short here: done is the last thing a thread sets.
    jobs_.remove_if([](const std::unique_ptr<Job>& j) { return j->done.load(); });
    raw->thread = std::jthread([this, raw, request, file](std::stop_token stop) {
        platform::nameCurrentThread("picture-load");
        LoadedPicture loaded{request, file, {}};
        try {
            loaded.load = loadPicture(file, fitSize_ ? fitSize_() : std::nullopt);
        } catch (const std::exception& e) {
            // The result is still posted after this, without a picture, so the form learns of the
            // failure.
            gLog.error("%s: loading failed: %s", file.c_str(), e.what());
        }
        // Read now, because loaded is moved into the message below.
        const bool cacheToMake = loaded.load.cacheToMake;
        // A stopped loader's target may be going: nothing is posted then.
        if (!stop.stop_requested())
            platform::postMessage(target_, kPictureLoadedMessage, 0, 0, platform::makePayload(std::move(loaded)));
        // After the picture is on its way: the cache never holds up its first showing.
        try {
            if (cacheToMake) makeBitmapCache(file);
        } catch (const std::exception& e) {
            gLog.error("%s: no cache made: %s", file.c_str(), e.what());
        }
        raw->done = true;
    });
    jobs_.push_back(std::move(job));
    return request;
}

}  // namespace pictureplayer
