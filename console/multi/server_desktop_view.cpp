#include "console/multi/server_desktop_view.h"

#include <algorithm>

#include "console/multi/main_picture.h"
#include "console/multi/zrpw_manager.h"
#include "platform/text.h"

namespace console {

TThread_ServerDesktopView::TThread_ServerDesktopView(Settings settings) : settings_(std::move(settings)) {
    if (settings_.period.count() > 0) thread_ = std::thread([this] { run(); });
}

TThread_ServerDesktopView::~TThread_ServerDesktopView() {
    {
        std::lock_guard lock(waitMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    StopView_Main();
    std::map<const RZRPWInfo*, RStream> subs;
    {
        std::lock_guard lock(CS_Sub_tm);
        subs.swap(List_ZRPWInfo_Sub_tm);
    }
    for (auto& [key, stream] : subs) stream.client->Close();
    std::lock_guard lock(CS_Sub_tm);
    List_SubClosing_tm.clear();
}

void TThread_ServerDesktopView::run() {
    std::unique_lock lock(waitMutex_);
    while (!stopping_) {
        lock.unlock();
        Pass();
        lock.lock();
        wake_.wait_for(lock, settings_.period, [this] { return stopping_; });
    }
}

std::unique_ptr<TLiveStreamClient> TThread_ServerDesktopView::open(const PZRPWInfo& host, bool main) {
    if (!host || !host->Logined_b8.load()) return nullptr;
    TLiveStreamClient::FPicture picture;
    if (main) {
        // The main picture goes over only while its host is still the one shown.
        std::weak_ptr<RZRPWInfo> weak = host;
        picture = [this, weak](QImage image) {
            auto h = weak.lock();
            if (!h || !settings_.mainPicture || !settings_.manager) return;
            if (settings_.manager->ZRPWInfo_Current_prp() != h) return;
            settings_.mainPicture->Offer(image, h);
        };
    } else {
        std::weak_ptr<RZRPWInfo> weak = host;
        // Drawn by the host item that shows the record, if any.
        picture = [weak](QImage image) {
            auto h = weak.lock();
            if (!h) return;
            if (auto sink = h->SubStream_r.PictureSink_t.load()) (*sink)(image);
        };
    }
    auto client = std::make_unique<TLiveStreamClient>(main ? kWallPreviewMain : kWallPreviewSub, settings_.media,
                                                      std::move(picture));
    std::string address;
    {
        std::unique_lock records = settings_.manager->LockRecords();
        address = platform::toUtf8(host->Addr_pc16);
    }
    const auto request = previewStart(main ? 0 : 1, host->LoginID_u64.load());
    if (!client->Open(address, host->Head_r.Port_u16, request)) return nullptr;
    return client;
}

bool TThread_ServerDesktopView::StartView_Main() {
    std::lock_guard lock(CS_Main_tm);
    if (main_ || !ZRPWInfo_Main_prm) return false;
    main_ = open(ZRPWInfo_Main_prm, true);
    return main_ != nullptr;
}

void TThread_ServerDesktopView::StopView_Main() {
    std::unique_ptr<TLiveStreamClient> stopped;
    {
        std::lock_guard lock(CS_Main_tm);
        stopped = std::move(main_);
        // The connection closes and the play thread has left before the
        // next start can run, which takes the same lock.
        if (stopped) stopped->Close();
    }
}

bool TThread_ServerDesktopView::StartView_Sub(const PZRPWInfo& host) {
    if (!host) return false;
    {
        std::lock_guard lock(CS_Sub_tm);
        if (List_ZRPWInfo_Sub_tm.count(host.get())) return false;
    }
    auto client = open(host, false);
    if (!client) return false;
    std::lock_guard lock(CS_Sub_tm);
    List_ZRPWInfo_Sub_tm[host.get()] = RStream{host, std::move(client)};
    return true;
}

void TThread_ServerDesktopView::StopView_Sub(const PZRPWInfo& host) {
    std::unique_ptr<TLiveStreamClient> stopped;
    {
        std::lock_guard lock(CS_Sub_tm);
        auto it = List_ZRPWInfo_Sub_tm.find(host.get());
        if (it == List_ZRPWInfo_Sub_tm.end()) return;
        stopped = std::move(it->second.client);
        List_ZRPWInfo_Sub_tm.erase(it);
    }
    // A sub stop does not wait for its play thread: the client is kept until
    // a later pass finds the thread gone.
    stopped->CloseNoWait();
    std::lock_guard lock(CS_Sub_tm);
    List_SubClosing_tm.push_back(std::move(stopped));
}

PZRPWInfo TThread_ServerDesktopView::ZRPWInfo_Main_prp() const {
    std::lock_guard lock(CS_Main_tm);
    return ZRPWInfo_Main_prm;
}

bool TThread_ServerDesktopView::MainOpen() const {
    std::lock_guard lock(CS_Main_tm);
    return main_ && main_->Alive();
}

size_t TThread_ServerDesktopView::SubCount() const {
    std::lock_guard lock(CS_Sub_tm);
    return List_ZRPWInfo_Sub_tm.size();
}

void TThread_ServerDesktopView::Pass() {
    if (!settings_.manager) return;
    const auto hosts = settings_.manager->List_ZRPWInfo_tp();
    auto listed = [&](const PZRPWInfo& h) { return std::find(hosts.begin(), hosts.end(), h) != hosts.end(); };

    std::vector<PZRPWInfo> gone;
    {
        std::lock_guard lock(CS_Sub_tm);
        std::erase_if(List_SubClosing_tm, [](const auto& client) { return !client->Playing(); });
        for (const auto& [key, stream] : List_ZRPWInfo_Sub_tm)
            if (!listed(stream.host) || !stream.host->Logined_b8.load()) gone.push_back(stream.host);
    }
    for (const auto& h : gone) StopView_Sub(h);
    for (const auto& h : hosts) {
        if (!h->Logined_b8.load()) continue;
        bool open = false, alive = false;
        {
            std::lock_guard lock(CS_Sub_tm);
            auto it = List_ZRPWInfo_Sub_tm.find(h.get());
            open = it != List_ZRPWInfo_Sub_tm.end();
            alive = open && it->second.client->Alive();
        }
        if (open && !alive) StopView_Sub(h);
        else if (!open) StartView_Sub(h);
    }

    const PZRPWInfo current = settings_.manager->ZRPWInfo_Current_prp();
    const PZRPWInfo shown = ZRPWInfo_Main_prp();
    if (!current) {
        StopView_Main();
        std::lock_guard lock(CS_Main_tm);
        ZRPWInfo_Main_prm.reset();
        return;
    }
    if (!shown || shown != current || !listed(shown)) {
        StopView_Main();
        std::lock_guard lock(CS_Main_tm);
        ZRPWInfo_Main_prm = current;
        return;
    }
    bool open = false, alive = false;
    {
        std::lock_guard lock(CS_Main_tm);
        open = main_ != nullptr;
        alive = open && main_->Alive();
    }
    if (open && !alive) StopView_Main();
    else if (!open && current->Logined_b8.load()) StartView_Main();
}

}  // namespace console
