/*
 * Puts a cases area, a mirror and a host message dispatch together so that a test can act on both
 * ends. What the area sends goes through the mirror's link and is read back with sent(), while
 * push() plays the host and hands a message to the dispatch, which passes it to the area. A test
 * calls login() first, since the dispatch refuses case lists until it has a host for them. The
 * lists, flags and the form hook are read when the area asks for them, so a test can change them
 * at any time.
 */
#pragma once
// The cases area over the wall mirror of a console logged in at the fake
// control server: what the strip, the team rows and the editor send arrives
// there as the console's real links sent it.
#include <QWidget>

#include <memory>

#include "console/multi/cases/cases_area.h"
#include "console/multi/cases/tests/case_fixtures.h"
#include "console/multi/cases/video_preview_case_set.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "testsupport/scratch.h"

namespace cases_test {

using Bytes = std::vector<uint8_t>;

class CasesRig {
public:
    // ownRefusal: the area shows its own message box for a refused weekday.
    explicit CasesRig(bool ownRefusal = false) {
        casesPanel = new QWidget(&mirror.window);
        cyclePanel = new QWidget(&mirror.window);
        console::TCasesArea::Settings s;
        s.casesFunctions = casesPanel;
        s.cycleFunctions = cyclePanel;
        s.mainForm = &mirror.window;
        s.link = mirror.link.get();
        s.face = mirror.face.get();
        s.pictures = &pictures;
        s.teamSources.cyclingTeams = [this] { return cycling; };
        s.teamSources.cameras = [this] { return cameras; };
        s.teamSources.sharers = [this] { return sharers; };
        s.formSources.loggedIn = [this] { return mirror.link->LoggedInCurrentHost() != nullptr && !offline; };
        s.formSources.loginId = [this] { return mirror.host->LoginID_u64.load(); };
        // The type becomes the digit in the name, so type 0 offers file0.dat and a sent path shows
        // which group it came from.
        s.formSources.depotFiles = [](uint8_t type) {
            return std::vector<std::u16string>{u"file" + std::u16string(1, char16_t(u'0' + type)) + u".dat"};
        };
        // The type indexes the table directly and must be 0 to 4. Each folder ends in a separator
        // because the file name is joined straight on to it.
        s.formSources.depotFolder = [](uint8_t type) {
            static const char16_t* folders[5] = {u"C:\\Wall\\Depot\\Video\\", u"C:\\Wall\\Depot\\Image\\",
                                                 u"C:\\Wall\\Depot\\Office\\", u"C:\\Wall\\Depot\\Office\\",
                                                 u"C:\\Wall\\Depot\\Office\\"};
            return std::u16string(folders[type]);
        };
        s.formSources.websites = [this] { return websites; };
        s.formSources.sharers = [this] { return sharers; };
        s.formSources.cameras = [this] { return cameras; };
        // Counts up before returning, so the first new team gets 0x5001.
        s.formSources.newId = [this] { return ++lastNewId; };
        s.formSources.send = [this](const Bytes& m) { return mirror.link->SendToCurrent(m); };
        s.runForm = [this](console::TViewerCycleTeamForm& form) {
            ++formsOpened;
            if (onForm) onForm(form);
        };
        if (!ownRefusal) s.refused = [this](QWidget&) { ++refusals; };
        area = std::make_unique<console::TCasesArea>(std::move(s));
        // Below the mirror's panel, as the window's bottom bar lies.
        mirror.window.resize(1320, 1300);
        area->Cases().setParent(&mirror.window);
        area->Cases().setGeometry(0, 760, 1200, 250);
        area->Cases().show();
        area->Teams().setParent(&mirror.window);
        area->Teams().setGeometry(0, 1020, 1000, 250);
        area->Teams().show();
        console::THostMessageDispatch::Targets t;
        t.currentHost = [this] { return mirror.link->CurrentHost(); };
        area->FillTargets(t);
        dispatch = std::make_unique<console::THostMessageDispatch>(std::move(t));
    }
    // The area goes first, while the dispatch, the mirror and the pictures it was given are still
    // there.
    ~CasesRig() { area.reset(); }

    // False when the mirror could not log in; the area then shows no host.
    bool login() {
        if (!mirror.loggedIn()) return false;
        area->ShowHost(mirror.host);
        dispatch->SetListHost(console::ESourceList::Cases, mirror.host->Head_r.ID_u64);
        return true;
    }
    // False when the dispatch did not take the message, as for a case list while no host is set.
    bool push(const Bytes& m) { return dispatch->Dispatch(m, mirror.host); }
    // Hands over what arrived since the previous call. Tests call it once and drop the result, so
    // that messages from the login or a push do not count in the check that follows.
    std::vector<Bytes> sent() { return mirror.sentSinceLast(); }

    mirror_test::MirrorRig mirror;
    testsupport::ScratchDir scratch;
    // One folder per host id under the scratch directory, which is declared before this member and
    // so outlives it.
    console::TVideoPreviewCaseSet pictures{[this](uint64_t host) { return scratch.path() / std::to_string(host); }};
    QWidget* casesPanel;
    QWidget* cyclePanel;
    std::vector<uint64_t> cycling;
    std::vector<console::RCameraChannel> cameras;
    std::vector<console::RDesktopSharer> sharers;
    std::vector<panel::RWebsiteSite> websites;
    uint64_t lastNewId = 0x5000;
    bool offline = false;
    int formsOpened = 0;
    int refusals = 0;
    std::function<void(console::TViewerCycleTeamForm&)> onForm;
    std::unique_ptr<console::TCasesArea> area;
    std::unique_ptr<console::THostMessageDispatch> dispatch;
};

// The fields of a command head and its u64 at 32.
struct Sent {
    uint16_t subType;
    uint8_t kind;
    int16_t value16;
    int32_t value32;
    uint64_t at32;
};
// The message must have a readable head, as the result is used unchecked. Capping the offset at
// the message's size keeps the span in range for one shorter than 32 bytes. In a 40 byte delete,
// at32 is the team id that fills the last 8 bytes.
inline Sent readSent(const Bytes& m) {
    const auto h = RMessageHead_Head::read(m);
    common::ByteReader r{std::span(m).subspan(std::min<size_t>(32, m.size()))};
    return {h->SubType_e16, h->Head_r.Kind_u8, h->Value_n16, h->Value_n32, r.u64()};
}

}  // namespace cases_test
