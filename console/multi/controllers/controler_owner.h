#pragma once
// What the main window does with the controller lists: it builds their tiles
// from the host's pushed player list, applies each pushed play status and
// slide to its tile without sending anything back, removes the tiles of
// players that quit, and turns the media tiles' events into the players'
// commands on the current host's link. Main thread only.
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/multi/controllers/controler_lists.h"
#include "console/multi/sources/host_message_dispatch.h"

namespace console {

class TControlerOwner {
public:
    struct Settings {
        TMediaPlayControlerListView* media = nullptr;
        TWEBControlerListView* web = nullptr;
        TPPTControlerListView* slides = nullptr;
        ControlerSend send;  // the current host's link, only while it is logged in
        // The current host's depot folder of videos; empty: none known.
        std::function<std::filesystem::path()> videoFolder;
        // The bottom panel's height, of which a media tile takes half less 12.
        std::function<int32_t()> bottomHeight;
        // A web player's address for its mirrored viewer.
        std::function<void(uint64_t viewerId, const std::u16string& address)> viewerAddress;
    };
    explicit TControlerOwner(Settings settings);

    // 1 / 218: the entries of the three kinds, then the clear of a kind the
    // push held none of.
    void Players(const std::vector<RPlayerEntry>& entries);
    void ClearControllers(uint16_t component);
    // 1 / 214.
    void PlayStatus(const RMediaPlayStatus& status);
    // 1 / 270.
    void CurrentSlide(uint64_t playerHwnd, uint64_t viewerId, int16_t slide);
    // 2 / 600: the media tile of that identity.
    void PlayerClosed(uint64_t id);
    // The link to the current host is gone: every list empties.
    void ClearAll();

    // The media tile's commands, as the owner wires a new tile.
    void wireMediaCommands(TMediaPlayControlerItem& item);

private:
    void mediaEntry(const RPlayerEntry& e);
    void webEntry(const RPlayerEntry& e);
    void slideEntry(const RPlayerEntry& e);
    QImage mediaThumbnail(const QString& name) const;
    bool sendFor(const TMediaPlayControlerItem& item, const std::vector<uint8_t>& message) const;

    Settings s_;
};

}  // namespace console
