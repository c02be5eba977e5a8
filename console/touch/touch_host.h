#pragma once
// The touch console's one host, kept the way the shared console code keeps
// hosts: a host list of a single record that follows the control link, so
// that the depot manager and the multi-host console's window serve the touch
// console as they are. The record has no host id: the touch console keeps its
// one host's files without a host folder (MaterialFiles/Video/ and so on).
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>

#include "console/multi/zrpw_info.h"

namespace console {
class TMaterialDepotManager;
class TZRPWManager;
}  // namespace console

namespace console::touch {

class TAutoAlignSplicing;
class TQDMX_MessageManager;

class TTouchHost {
public:
    struct Settings {
        std::filesystem::path programDir;  // holds System/ and MaterialFiles/
        TQDMX_MessageManager* link = nullptr;
        const TAutoAlignSplicing* align = nullptr;  // the wall's rectangles; none: left as they are
    };

    explicit TTouchHost(Settings settings);
    // The record lets go of the link's socket first: the link owns it.
    ~TTouchHost();
    TTouchHost(const TTouchHost&) = delete;
    TTouchHost& operator=(const TTouchHost&) = delete;

    console::TZRPWManager& Hosts() { return *hosts_; }
    console::TMaterialDepotManager& Depot() { return *depot_; }
    const console::PZRPWInfo& Record() const { return record_; }

    // The link's login, kinds, colours and host paths, and the wall's
    // rectangles, copied into the record.
    void Sync();
    // The server's depot list sorted into the depot's lists, then the missing
    // thumbnails and information files; progress(done, total) after each of
    // them. False when the list could not be fetched (nothing changed).
    bool DownloadDepot(const std::function<void(size_t done, size_t total)>& progress = {});

private:
    Settings settings_;
    std::unique_ptr<console::TZRPWManager> hosts_;
    console::PZRPWInfo record_;
    std::unique_ptr<console::TMaterialDepotManager> depot_;
};

}  // namespace console::touch
