/*
 * Starts player processes, ends them after a grace and restarts those that are lost while still
 * wanted. The launcher parks children that were told to quit in a pending list, which a timer
 * polls until they are gone or overdue. A keeper polls one child with a timer of its own and moves
 * between watching, pausing before a try, waiting for the first word and having given up. A proxy
 * calls watch() after a start, heard() on a heartbeat, and release() before it ends the player on
 * purpose, or the keeper would take that end for a loss.
 */
#include "host/contents/player_launcher.h"

#include <cerrno>
#include <cstring>

#include "host/viewers/viewer/window_viewer.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/text.h"

namespace contents {

// The order of the three lambdas must match KeeperReports: lost and gaveUp have the same type, so
// swapping them would still compile. content is held as a plain pointer and must outlive the
// reports.
KeeperReports reportsToViewer(std::function<viewers::TWindowViewer*()> viewer, const viewers::ViewerContent* content) {
    return {[viewer, content](const std::string& why) {
                if (auto* v = viewer()) v->contentLost(content, platform::toUtf16(why));
            },
            [viewer, content] {
                if (auto* v = viewer()) v->contentBack(content);
            },
            [viewer, content](const std::string& why) {
                if (auto* v = viewer()) v->contentGaveUp(content, platform::toUtf16(why));
            }};
}

namespace {
const platform::Log gLog("launcher");
// The reaper looks this often; ending a child that ignored its quit waits at
// most this long on the main thread.
constexpr std::chrono::milliseconds kReapPeriod{100};
constexpr std::chrono::milliseconds kEndWait{150};
}  // namespace

TPlayerLauncher::TPlayerLauncher(Settings settings) : settings_(std::move(settings)) {
    reaper_.setInterval(kReapPeriod);
    QObject::connect(&reaper_, &QTimer::timeout, this, [this] { reap(); });
}

// Does not wait out the grace, and the gone callbacks are not run.
TPlayerLauncher::~TPlayerLauncher() {
    for (const auto& p : pending_)
        if (isRunning(p.child)) platform::endProcess(p.child.pid, kEndWait);
}

std::filesystem::path TPlayerLauncher::programPath(std::string_view relative) const {
    return settings_.hostDir / std::filesystem::path(std::string(relative));
}

RStartedChild TPlayerLauncher::start(std::string_view relative, const std::string& commandLine) {
    const auto program = programPath(relative);
    const auto r = platform::spawnProcess(program, {commandLine}, program.parent_path());
    if (!r) {
        gLog.warn("%s did not start: %s", program.c_str(), std::strerror(r.error));
        return {};
    }
    gLog.info("started %s as %d", program.c_str(), r.pid);
    // A start time that cannot be read is kept as 0, and isRunning() then goes by the pid alone.
    return {r.pid, platform::processStartTime(r.pid).value_or(0)};
}

bool TPlayerLauncher::isRunning(const RStartedChild& child) {
    if (!child || !platform::isProcessRunning(child.pid)) return false;
    const auto now = platform::processStartTime(child.pid);
    return now && (child.startTime == 0 || *now == child.startTime);
}

void TPlayerLauncher::endAfterGrace(const RStartedChild& child, std::function<void()> gone) {
    if (!isRunning(child)) {
        if (gone) gone();
        return;
    }
    // A repeated call for a pid neither adds a second entry nor extends the first deadline.
    for (const auto& p : pending_)
        if (p.child.pid == child.pid) return;
    pending_.push_back({child, std::chrono::steady_clock::now() + settings_.grace, std::move(gone)});
    if (!reaper_.isActive()) reaper_.start();
}

void TPlayerLauncher::reap() {
    const auto now = std::chrono::steady_clock::now();
    // The callbacks are collected and run last, since one may call endAfterGrace(), which would
    // change pending_ during the erase; its restart of the timer would also be undone by the stop
    // below.
    std::vector<std::function<void()>> gone;
    std::erase_if(pending_, [now, &gone](PendingEnd& p) {
        if (isRunning(p.child)) {
            // With a 2000 ms grace and a look every 100 ms, a stubborn child is ended at the first
            // look at or after 2000 ms.
            if (now < p.deadline) return false;
            gLog.info("%d did not end on its quit messages: ended", p.child.pid);
            platform::endProcess(p.child.pid, kEndWait);
        }
        if (p.gone) gone.push_back(std::move(p.gone));
        return true;
    });
    if (pending_.empty()) reaper_.stop();
    for (auto& g : gone) g();
}

uint32_t TPlayerLauncher::nextUserToken() {
    // After 0xFFFFFFFF the increment wraps to 0, and the second one makes it 1.
    if (++lastToken_ == 0) ++lastToken_;
    return lastToken_;
}

}  // namespace contents

namespace contents {

TPlayerKeeper::TPlayerKeeper(const TPlayerLauncher* launcher, Hooks hooks)
    : hooks_(std::move(hooks)), policy_(launcher ? launcher->restartPolicy() : RestartPolicy{}) {
    timer_.setInterval(policy_.look);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { look(); });
}

TPlayerKeeper::~TPlayerKeeper() = default;

// Starts a fresh count of tries but leaves restarts_ running on. An empty child stops the timer,
// so nothing is watched.
void TPlayerKeeper::watch(const RStartedChild& child) {
    child_ = child;
    restarting_ = false;
    gaveUp_ = false;
    everHeard_ = false;
    tries_ = 0;
    startedAt_ = std::chrono::steady_clock::now();
    if (child_) timer_.start();
    else timer_.stop();
}

void TPlayerKeeper::heard() {
    if (!child_) return;  // a last word of a player that is gone already
    lastHeard_ = std::chrono::steady_clock::now();
    everHeard_ = true;
    // Past this point comes just the first word after a restart, so back is told once per
    // recovery.
    if (!restarting_) return;
    restarting_ = false;
    gLog.info("%s is back", hooks_.name.c_str());
    if (hooks_.back) hooks_.back();
}

void TPlayerKeeper::release() {
    timer_.stop();
    child_ = {};
    restarting_ = false;
}

void TPlayerKeeper::look() {
    const auto now = std::chrono::steady_clock::now();
    if (!child_) {
        if (restarting_ && now >= nextTry_) tryAgain();
        return;
    }
    // Checked before the child's end, so a player that dies after a settled run already has its
    // tries back. One that keeps dying after 10 s does not, and runs out of them.
    if (tries_ > 0 && !restarting_ && now - startedAt_ >= policy_.settled) tries_ = 0;
    if (!TPlayerLauncher::isRunning(child_)) {
        const auto end = platform::takeChildEnd(child_.pid);
        // This exit code makes the end final, as the same request would be refused again.
        const bool cannotShow = end && !end->signalled && end->code == common::kExitCannotShow;
        const std::string why = cannotShow ? (hooks_.cannotShow.empty() ? "the player cannot show it" : hooks_.cannotShow)
                                : end      ? "the player ended (" + platform::describeChildEnd(*end) + ")"
                                           : std::string("the player ended");
        gLog.warn("%s (%d) ended: %s", hooks_.name.c_str(), child_.pid,
                  end ? platform::describeChildEnd(*end).c_str() : "how is not known");
        ended(why, cannotShow);
        return;
    }
    // A player not yet heard from is not judged by its silence, as lastHeard_ may still belong to
    // the one before it.
    if (everHeard_ && now - lastHeard_ > policy_.silence) {
        gLog.warn("%s (%d) stopped answering for %lld ms: ended", hooks_.name.c_str(), child_.pid,
                  static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastHeard_).count()));
        // A hung player ignores its quit; a stopped one does not even take SIGTERM.
        platform::endProcess(child_.pid, std::chrono::milliseconds(0));
        // The result is dropped: the reason to report is the silence, not the kill that followed.
        platform::takeChildEnd(child_.pid);
        ended("the player stopped answering", false);
    }
}

// Clearing child_ first makes heard() ignore late heartbeats and sends look() to the waiting
// branch. With pauses of 1, 2 and 4 s, tries_ 0, 1 and 2 pick a pause each, and a loss at 3 gives
// up.
void TPlayerKeeper::ended(const std::string& why, bool final) {
    child_ = {};
    everHeard_ = false;
    if (final || tries_ >= policy_.pauses.size()) {
        timer_.stop();
        restarting_ = false;
        gaveUp_ = true;
        gLog.warn("%s: given up after %zu restarts: %s", hooks_.name.c_str(), tries_, why.c_str());
        if (hooks_.gaveUp) hooks_.gaveUp(why);
        return;
    }
    nextTry_ = std::chrono::steady_clock::now() + policy_.pauses[tries_];
    ++tries_;
    restarting_ = true;
    if (hooks_.lost) hooks_.lost(why);
}

void TPlayerKeeper::tryAgain() {
    ++restarts_;
    gLog.info("%s: starting it again (try %zu of %zu)", hooks_.name.c_str(), tries_, policy_.pauses.size());
    const RStartedChild child = hooks_.restart ? hooks_.restart() : RStartedChild{};
    if (!child) {
        // A failed start uses up a try like any other loss, so it moves on to the next pause.
        ended("the player did not start again", false);
        return;
    }
    child_ = child;
    startedAt_ = std::chrono::steady_clock::now();
    // A player that sends heartbeats stays in restarting_ until heard() clears it; having started
    // is not enough.
    if (hooks_.answers) return;
    restarting_ = false;
    gLog.info("%s is back", hooks_.name.c_str());
    if (hooks_.back) hooks_.back();
}

}  // namespace contents
