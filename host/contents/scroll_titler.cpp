#include "host/contents/scroll_titler.h"

#include <algorithm>
#include <system_error>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/thread.h"

namespace contents {
namespace {

using common::RScrollTitle_Info;

// Far above any real list (a title is a few hundred bytes); a larger file is
// not read at all.
constexpr size_t kMaxTitleFileBytes = 64u << 20;
// The host's window is looked for this long after start before tickerband goes up.
constexpr std::chrono::milliseconds kFirstLook{100};
// A freshly started tickerband needs a moment to claim its window.
constexpr std::chrono::milliseconds kAfterStart{500};
// A tickerband that cannot be started (missing, not executable) is tried
// again this much later, so the log is not filled with the same failure.
constexpr std::chrono::seconds kAfterFailedStart{30};

}  // namespace

TScrollTitler::TScrollTitler(Settings settings, Links links)
    : settings_(std::move(settings)), links_(std::move(links)) {
    if (settings_.watchTicker) watchdog_ = std::thread([this] { watch(); });
    load();
}

TScrollTitler::~TScrollTitler() {
    {
        std::lock_guard lock(stopMutex_);
        stop_ = true;
    }
    stopSignal_.notify_all();
    if (watchdog_.joinable()) watchdog_.join();
}

std::filesystem::path TScrollTitler::titleFile() const { return settings_.systemDir / "STS" / "Sts.ifm"; }
std::filesystem::path TScrollTitler::copyFile() const { return settings_.systemDir / "STS" / "Sts.bk"; }

ScrollTitlerStats TScrollTitler::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

RStartedChild TScrollTitler::ticker() const {
    std::lock_guard lock(mutex_);
    return ticker_;
}

// --- the title file

void TScrollTitler::setAside(const std::filesystem::path& file) {
    const int e = platform::setFileAside(file);
    std::lock_guard lock(mutex_);
    ++stats_.filesSetAside;
    if (e != 0) log_.error("title file %s failed its head check and cannot be set aside: %s", file.c_str(),
                           platform::errorText(e).c_str());
    else log_.warn("title file %s failed its head check: kept as %s.bad", file.c_str(), file.c_str());
}

TScrollTitler::FileCheck TScrollTitler::readTitleFile(const std::filesystem::path& file, std::vector<Info>& titles) {
    const auto read = platform::readFile(file, kMaxTitleFileBytes);
    if (read.status == platform::FileRead::Status::Missing) return FileCheck::Missing;
    if (read.status != platform::FileRead::Status::Read) {
        // Unreadable is not damaged: the file stays where it is for the next start.
        log_.error("title file %s cannot be read: %s", file.c_str(), platform::errorText(read.error).c_str());
        return FileCheck::Unreadable;
    }
    auto decoded = common::decodeTitleFile(read.bytes);
    if (decoded.status != common::TitleFileRead::Status::Read) {
        setAside(file);
        return FileCheck::Bad;
    }
    if (decoded.dropped > 0) {
        std::lock_guard lock(mutex_);
        stats_.recordsDropped += decoded.dropped;
        log_.warn("title file %s: %zu of its records are not whole, left out", file.c_str(), decoded.dropped);
    }
    titles = std::move(decoded.titles);
    return FileCheck::Good;
}

void TScrollTitler::load() {
    if (int rc = platform::makeFolders(settings_.systemDir / "STS"))
        log_.error("cannot make %s: %s", (settings_.systemDir / "STS").c_str(), platform::errorText(rc).c_str());
    std::vector<Info> titles;
    const FileCheck primary = readTitleFile(titleFile(), titles);
    if (primary != FileCheck::Good) {
        titles.clear();
        const auto read = platform::readFile(copyFile(), kMaxTitleFileBytes);
        if (readTitleFile(copyFile(), titles) == FileCheck::Good) {
            if (primary != FileCheck::Unreadable && read.status == platform::FileRead::Status::Read)
                platform::replaceFile(titleFile(), read.bytes);
            log_.info("titles taken from the copy %s", copyFile().c_str());
        } else {
            titles.clear();
        }
    }
    std::lock_guard lock(mutex_);
    list_ = std::move(titles);
    log_.info("%zu titles loaded", list_.size());
}

void TScrollTitler::Save_TitleList() {
    std::vector<uint8_t> file;
    size_t count = 0;
    {
        std::lock_guard lock(mutex_);
        file = common::encodeTitleFile(list_);
        count = list_.size();
    }
    if (int rc = platform::makeFolders(settings_.systemDir / "STS"))
        log_.error("cannot make %s: %s", (settings_.systemDir / "STS").c_str(), platform::errorText(rc).c_str());
    // An empty list is written too (a head with count 0): deleted titles must
    // not come back from the copy at the next start.
    if (int rc = platform::replaceFile(titleFile(), file)) {
        log_.error("cannot write %s: %s", titleFile().c_str(), platform::errorText(rc).c_str());
        return;
    }
    if (int rc = platform::replaceFile(copyFile(), file))
        log_.error("cannot write %s: %s", copyFile().c_str(), platform::errorText(rc).c_str());
    if (count > 0) Do_TitleChange_ToBXOG();
}

void TScrollTitler::stampAndSave() {
    {
        std::lock_guard lock(mutex_);
        updateTime_ = std::chrono::system_clock::now();
    }
    Save_TitleList();
}

// --- the list

bool TScrollTitler::Add_Title(const Info& title) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(list_, [&](const Info& t) { return t.Act_r.ID_u32 == title.Act_r.ID_u32; });
        list_.push_back(title);
    }
    stampAndSave();
    return true;
}

bool TScrollTitler::Delete_Title(uint32_t id) {
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(list_.begin(), list_.end(), [&](const Info& t) { return t.Act_r.ID_u32 == id; });
        if (it == list_.end()) return false;
        list_.erase(it);
    }
    stampAndSave();
    return true;
}

bool TScrollTitler::Modify_Title(const Info& title) {
    {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(list_.begin(), list_.end(),
                                     [&](const Info& t) { return t.Act_r.ID_u32 == title.Act_r.ID_u32; });
        if (it == list_.end()) return false;
        it->Act_r = title.Act_r;
        it->Font_r = title.Font_r;
        it->BGPanel_r = title.BGPanel_r;
        it->Name_pc16 = title.Name_pc16;
        it->Title_pc16 = title.Title_pc16;
    }
    stampAndSave();
    return true;
}

std::optional<TScrollTitler::Info> TScrollTitler::GetScrollTitle_Copy(uint32_t id) const {
    std::lock_guard lock(mutex_);
    for (const auto& t : list_)
        if (t.Act_r.ID_u32 == id) return t;
    return std::nullopt;
}

int TScrollTitler::CompareTitle(const Info* a, const Info* b) { return a && b && common::sameShownTitle(*a, *b) ? 0 : 1; }

bool TScrollTitler::TitleScrolling() const {
    std::lock_guard lock(mutex_);
    return std::any_of(list_.begin(), list_.end(), [](const Info& t) { return t.Act_r.Used_b8 != 0; });
}

std::vector<TScrollTitler::Info> TScrollTitler::List_Titles_tp() const {
    std::lock_guard lock(mutex_);
    return list_;
}

std::chrono::system_clock::time_point TScrollTitler::UpdateTime_ScrollTitleInfo_f64p() const {
    std::lock_guard lock(mutex_);
    return updateTime_;
}

std::vector<uint32_t> TScrollTitler::TitleIdsInUse() const {
    std::lock_guard lock(mutex_);
    std::vector<uint32_t> ids;
    for (const auto& t : list_)
        if (t.Act_r.Used_b8 && std::find(ids.begin(), ids.end(), t.Act_r.ID_u32) == ids.end())
            ids.push_back(t.Act_r.ID_u32);
    return ids;
}

// --- tickerband

void TScrollTitler::send(std::span<const uint8_t> datagram) {
    // Fire and forget: nothing waits for tickerband, which may be restarting.
    socket_.SendBuffer("127.0.0.1", settings_.tickerPort, datagram.data(), static_cast<int32_t>(datagram.size()));
}

void TScrollTitler::changed() {
    if (links_.titlesChanged) links_.titlesChanged();
    else unwired_.note("operator panel", "showing the titles' in-use marks");
}

void TScrollTitler::sendTitle(uint16_t subType, uint32_t id) {
    const auto t = GetScrollTitle_Copy(id);
    if (t && t->Act_r.Used_b8) send(common::titleCommand(subType, *t));
}

void TScrollTitler::CreateAllTitle_ToControler() {
    for (const auto& t : List_Titles_tp())
        if (t.Act_r.Used_b8) send(common::titleCommand(common::kSubTitleCreate, t));
}

void TScrollTitler::CreateTitle_ToControler(uint32_t id) { sendTitle(common::kSubTitleCreate, id); }
void TScrollTitler::ModifyTitle_ToControler(uint32_t id) { sendTitle(common::kSubTitleModify, id); }

void TScrollTitler::CloseTitle_ToControler(uint32_t id) {
    send(common::tickerCommand(common::kSubTitleClose, id));
    bool wasUsed = false;
    {
        std::lock_guard lock(mutex_);
        for (auto& t : list_)
            if (t.Act_r.ID_u32 == id && t.Act_r.Used_b8) {
                t.Act_r.Used_b8 = 0;
                wasUsed = true;
                break;
            }
    }
    if (!wasUsed) return;
    changed();
    Save_TitleList();
}

void TScrollTitler::CloseAllTitle() {
    send(common::tickerCommand(common::kSubTitleClose, common::kAllTitles));
    bool anyUsed = false;
    {
        std::lock_guard lock(mutex_);
        for (auto& t : list_) {
            anyUsed = anyUsed || t.Act_r.Used_b8;
            t.Act_r.Used_b8 = 0;
        }
    }
    if (!anyUsed) return;
    Save_TitleList();
    changed();
}

void TScrollTitler::BringTitleToFront_ToControler() { send(common::tickerCommand(common::kSubTitleToFront)); }

void TScrollTitler::CreateTitle_PreviewCycle_ToControler(const std::vector<uint32_t>& ids) {
    if (ids.empty()) {
        CloseAllTitle();
        return;
    }
    std::vector<Info> shown;
    std::vector<uint32_t> others;
    {
        std::lock_guard lock(mutex_);
        std::vector<Info*> rest;
        for (auto& t : list_) rest.push_back(&t);
        for (uint32_t id : ids) {
            // Each title leaves the working copy when found: an id named twice shows once.
            const auto it = std::find_if(rest.begin(), rest.end(), [&](Info* t) { return t->Act_r.ID_u32 == id; });
            if (it == rest.end()) continue;
            (*it)->Act_r.Used_b8 = 1;
            shown.push_back(**it);
            rest.erase(it);
        }
        for (Info* t : rest) {
            others.push_back(t->Act_r.ID_u32);
            t->Act_r.Used_b8 = 0;
        }
    }
    // 953 goes out also for titles that are not shown: tickerband may show
    // them from before the host's restart.
    for (uint32_t id : others) send(common::tickerCommand(common::kSubTitleClose, id));
    for (const auto& t : shown) send(common::titleCommand(common::kSubTitleCreate, t));
    Save_TitleList();
    changed();
}

// --- the control server

std::vector<uint8_t> TScrollTitler::EncodeTitles(bool messageHead) const {
    std::lock_guard lock(mutex_);
    return common::encodeTitleList(list_, messageHead);
}

std::optional<TScrollTitler::Info> TScrollTitler::DecodeTitleInfo(std::span<const uint8_t> data) {
    common::ByteReader r(data);
    return common::readTitleRecord(r);
}

void TScrollTitler::Do_TitleChange_ToBXOG() {
    if (!links_.controlServerLoggedIn || !links_.sendToBXOG) {
        unwired_.note("control server link", "sending the title list");
        return;
    }
    if (!links_.controlServerLoggedIn()) return;
    const auto list = EncodeTitles(true);
    links_.sendToBXOG(list);
}

// --- the watchdog

void TScrollTitler::watch() {
    platform::nameCurrentThread("title-watchdog");
    auto nextLook = std::chrono::steady_clock::now() + kFirstLook;
    std::unique_lock stopLock(stopMutex_);
    while (!stop_) {
        stopSignal_.wait_for(stopLock, settings_.exitPoll, [this] { return stop_; });
        if (stop_) break;
        stopLock.unlock();
        const auto child = ticker();
        bool lookNow = false;
        if (child) {
            const auto code = platform::waitForChildExit(child.pid, std::chrono::milliseconds(0));
            if (code || !TPlayerLauncher::isRunning(child)) {
                log_.warn("tickerband %d ended (exit code %d)", child.pid, code.value_or(-1));
                std::lock_guard lock(mutex_);
                ticker_ = {};
                lookNow = true;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (lookNow || now >= nextLook) {
            nextLook = now + settings_.pollInterval;
            if (!watchRound()) nextLook = now + kAfterFailedStart;
            else if (ticker()) nextLook = std::max(nextLook, std::chrono::steady_clock::now() + kAfterStart);
        }
        stopLock.lock();
    }
}

bool TScrollTitler::watchRound() {
    const bool host = links_.hostPresent && links_.hostPresent();
    if (!host) return true;
    if (links_.tickerPresent && links_.tickerPresent()) return true;
    const auto current = ticker();
    if (current && TPlayerLauncher::isRunning(current)) return true;  // still claiming its window
    if (!links_.startTicker) {
        unwired_.note("player launcher", "starting tickerband");
        return false;
    }
    const auto child = links_.startTicker();
    std::lock_guard lock(mutex_);
    ticker_ = child;
    if (child) ++stats_.tickerStarts;
    return static_cast<bool>(child);
}

}  // namespace contents
