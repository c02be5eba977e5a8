#pragma once
// The wall mirror on a 1280 x 720 preview panel, its console logged in at a
// fake control server (the console's real links), and records of a wall
// built by hand.
#include <QWidget>

#include <memory>
#include <vector>

#include "common/base/message.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "host/viewers/face/viewer_info.h"
#include "testsupport/widget_app.h"

namespace mirror_test {

using Bytes = std::vector<uint8_t>;
constexpr uint64_t kLoginId = 0x1122334455667788ull;  // the fake server's
constexpr int kPanelW = 1280, kPanelH = 720;

inline viewers::RWindowViwerInfo record(uint64_t id, int32_t index, viewers::RCoordinateRect f, bool manual = false,
                                        uint64_t parent = 0) {
    viewers::RWindowViwerInfo i;
    i.ID_u64 = id;
    i.ParentID_u64 = parent;
    i.Index_n32 = index;
    i.ManualCreate_b8 = manual;
    i.FRect_Bounds_r = f;
    i.FRect_Split_r = f;
    return i;
}

// A 2 x 2 split of the whole wall: ids 11, 12, 13, 14.
inline std::vector<viewers::ViewerInfoEntry> grid2x2() {
    std::vector<viewers::ViewerInfoEntry> out;
    for (int i = 0; i < 4; ++i) {
        const double l = (i % 2) * 0.5, t = (i / 2) * 0.5;
        out.push_back({record(11 + i, i, {l, t, l + 0.5, t + 0.5}), u""});
    }
    return out;
}

inline Bytes viewerList(const std::vector<viewers::ViewerInfoEntry>& list) {
    viewers::AllViewerInfo all;
    all.viewers = list;
    return viewers::allViewerInfoMessage(all, true, kComponentMultiConsole);
}

// A push of MainType 2 with one or two records after the head.
inline Bytes recordPush(uint16_t subType, std::vector<viewers::RWindowViwerInfo> records) {
    common::ByteWriter w;
    makeHead(kMainCommand, subType, kComponentControlServer, kComponentMultiConsole).writeTo(w);
    for (const auto& r : records) viewers::writeWindowViwerInfo(w, r);
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

// The panel alone, no host: what the model does with pushes.
class PanelRig {
public:
    PanelRig() {
        testsupport::widgetApp();
        window.resize(kPanelW + 40, kPanelH + 40);
        panel = new QWidget(&window);
        panel->setGeometry(20, 20, kPanelW, kPanelH);
    }
    QWidget window;
    QWidget* panel;
};

// The mirror's console logged in at a fake control server.
class MirrorRig : public PanelRig {
public:
    explicit MirrorRig(console_test::FakeReply reply = {}) {
        fake.setReply(reply);
        host = console_test::host(0, u"127.0.0.1");
        host->Head_r.Port_u16 = fake.port();
        links.manager->AddZRPW(host);
        links.manager->SetZRPWInfo_Current_prp(host);
        link = std::make_unique<console::TMirrorLink>(*links.manager, *links.links);
        face = std::make_unique<console::TWindowViewerFace>(*link);
        face->SetParent(panel);
        window.show();
    }
    ~MirrorRig() {
        face.reset();
        link.reset();
    }
    bool loggedIn() {
        return links.until([&] { return host->LoginReady_b8.load() && fake.loggedIn(); });
    }
    // What the console sent since the last call, ended by a split-line toggle
    // of its own (which shows that everything before it has arrived).
    std::vector<Bytes> sentSinceLast() {
        face->DoVisible_SplitLine_QDMX();
        std::vector<Bytes> out;
        links.until([&] {
            const auto all = fake.received();
            for (size_t i = seen_; i < all.size(); ++i)
                if (RMessageHead_Head::read(all[i])->SubType_e16 == 535) {
                    out.assign(all.begin() + static_cast<long>(seen_), all.begin() + static_cast<long>(i));
                    seen_ = i + 1;
                    return true;
                }
            return false;
        });
        return out;
    }

    console_test::FakeControlServer fake;
    console_test::LinkRig links{true};
    console::PZRPWInfo host;
    std::unique_ptr<console::TMirrorLink> link;
    std::unique_ptr<console::TWindowViewerFace> face;

private:
    size_t seen_ = 0;
};

}  // namespace mirror_test
