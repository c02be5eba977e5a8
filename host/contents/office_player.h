#pragma once
// A viewer that shows an office document owns one TOfficePlayer. It starts
// docplayer (Bin/HApp/docplayer) with the viewer's play window and cover on
// its ';'-separated command line; docplayer puts its own window into the play
// window and draws the pages. The proxy steers it with 24-byte commands to the
// address its heartbeats (sender 30011) come from: 750 quit, 751 edit mode,
// 752 fit the play window, 753 language. Exactly the process this proxy
// started is ended on a stop, after its quit messages and the launcher's grace.
#include <netinet/in.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/net/udp_client.h"
#include "host/contents/player_launcher.h"
#include "host/viewers/viewer/viewer_content.h"

struct RWallCommand;

namespace contents {

class TOfficePlayerSet;

// The docplayer kinds (field 6 of its command line).
enum class EOfficeFileKind : uint8_t { Presentation = 0, Text = 1, Workbook = 2 };

// The kind a document is shown as: by its name's ending, else by the type the
// console sent (2 presentation, 3 text, 4 workbook, as the depot numbers them;
// 0 and 1 are taken as the kinds themselves). nullopt: not an office file.
std::optional<EOfficeFileKind> officeFileKindOf(const std::u16string& file, uint16_t type);

// Why the file is not what its name's ending says (an Office Open or
// OpenDocument file is a zip, an older Office file a compound file, an RTF
// starts "{\rtf", a PDF "%PDF"); empty when it is, or the ending has no
// signature. Checked before docplayer gets it: its converter takes anything
// it does not recognise as plain text and shows the bytes as garbage.
std::u16string officeSignatureMismatch(const std::u16string& file);

class TOfficePlayer : public viewers::ViewerContent {
public:
    explicit TOfficePlayer(TOfficePlayerSet& set);
    ~TOfficePlayer() override;
    TOfficePlayer(const TOfficePlayer&) = delete;
    TOfficePlayer& operator=(const TOfficePlayer&) = delete;

    // ViewerContent: Play(viewer, type, ReadOnly, file) and Stop.
    bool start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) override;
    void stop() override;
    bool startClientEdit() override;
    bool stopClientEdit() override;

    bool Play(viewers::TWindowViewer& viewer, uint16_t type, bool readOnly, const std::u16string& file);
    void Stop();
    bool StartClientEdit();
    bool StopClientEdit();
    // docplayer fits its page to the play window again (752).
    void ResizeToPPT();
    void SwitchLanguage(uint32_t languageId);
    std::u16string failure() const override { return failure_; }
    const TPlayerKeeper& keeper() const { return keeper_; }

    uint64_t viewerId() const { return viewerId_; }
    uint32_t userToken() const { return userToken_; }
    const std::string& caption() const { return caption_; }
    const std::string& commandLine() const { return commandLine_; }
    bool linked() const { return peer_.sin_port != 0; }
    bool editing() const { return editing_; }
    const RStartedChild& child() const { return child_; }

    // Part of the heartbeat rules: false when the heartbeat is not this
    // player's (another window or token), so the sender is told to quit.
    bool takeHeartbeat(uint32_t windowHandle, uint32_t userData, const sockaddr_in& from);

private:
    class Frame;  // the play window, the cover and the edit bar inside the viewer
    void send(uint16_t subType, int16_t value16, int32_t value32, int times = 1);
    RStartedChild relaunch();

    TOfficePlayerSet& set_;
    std::unique_ptr<Frame> frame_;
    TClientSocket_UDP socket_;
    RStartedChild child_;
    sockaddr_in peer_{};
    uint64_t viewerId_ = 0;
    uint32_t counter_ = 0;
    uint32_t userToken_ = 0;
    uint32_t windowHandle_ = 0;  // docplayer's form, from its heartbeat
    std::u16string file_;
    std::string caption_;
    std::string commandLine_;
    bool editing_ = false;
    viewers::TWindowViewer* viewer_ = nullptr;
    std::u16string failure_;  // why the last Play did not start
    TPlayerKeeper keeper_;
};

// The host's office players: docplayer's heartbeats find their proxy here,
// and a language switch reaches all of them. Main thread.
class TOfficePlayerSet {
public:
    struct Links {
        TPlayerLauncher* launcher = nullptr;
        std::function<uint32_t()> counter;      // the host's running counter
        std::function<uint32_t()> languageId;   // the current interface language
        std::function<uint8_t()> regKind;       // stored by docplayer only
    };
    explicit TOfficePlayerSet(Links links);
    ~TOfficePlayerSet();

    std::unique_ptr<TOfficePlayer> make() { return std::make_unique<TOfficePlayer>(*this); }
    // A 48-byte heartbeat of sender 30011 (the command port checked its length).
    void heartbeat(const RWallCommand& message);
    void languageChosen(uint32_t languageId);

    const Links& links() const { return links_; }
    size_t players() const { return players_.size(); }
    uint64_t orphanQuits() const { return orphanQuits_; }

private:
    friend class TOfficePlayer;
    void add(TOfficePlayer* p) { players_.push_back(p); }
    void remove(TOfficePlayer* p);
    TOfficePlayer* find(uint64_t viewerId) const;

    Links links_;
    std::vector<TOfficePlayer*> players_;
    TClientSocket_UDP socket_;  // quit answers to heartbeats that name no player
    uint64_t orphanQuits_ = 0;
};

}  // namespace contents
