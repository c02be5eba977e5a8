// The tiles' commands as the host's control server receives them: each
// against a hex fixture with the tile's identity spliced in (it is fresh
// for every tile), the mouse on the real buttons, and nothing without a
// logged-in current host.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <cctype>
#include <string>

#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/controls/edit.h"
#include "console/controls/sound_controler.h"
#include "console/controls/track_ctrl_bar.h"
#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/controllers/page_cover.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "host/panel/kit/image.h"
#include "testsupport/widget_app.h"
#include "testsupport/bytes_at.h"

namespace {

using namespace console;
using Bytes = std::vector<uint8_t>;

using testsupport::hex;
Bytes le64(uint64_t v) {
    Bytes out;
    for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}
// head, then the identity, then the rest.
Bytes fixture(std::string_view head, uint64_t id, std::string_view rest) {
    Bytes out = hex(head);
    const Bytes idBytes = le64(id);
    out.insert(out.end(), idBytes.begin(), idBytes.end());
    const Bytes tail = hex(rest);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}
// A fixture whose identity sits after a field of its own (speed, position).
Bytes fixtureAfter(std::string_view head, std::string_view field, uint64_t id, std::string_view rest) {
    return fixture(std::string(head) + std::string(field), id, rest);
}

constexpr std::string_view kTarget = "5100000000000000 6100000000000000";  // player window 0x51, viewer 0x61

// The lists of a console logged in at a fake control server, on a shown window.
struct CommandRig {
    console_test::FakeControlServer fake;
    console_test::LinkRig links{true};
    PZRPWInfo host = console_test::host(0, u"127.0.0.1");
    QWidget window;
    MainFormControllers made;
    size_t seen = 0;

    CommandRig() {
        testsupport::widgetApp();
        host->Head_r.Port_u16 = fake.port();
        links.manager->AddZRPW(host);
        links.manager->SetZRPWInfo_Current_prp(host);
        window.resize(1400, 260);
        made.media = new TMediaPlayControlerListView(&window);
        made.web = new TWEBControlerListView(&window);
        made.slides = new TPPTControlerListView(&window);
        const ControlerSend send = controlerSend(*links.manager, links.links.get());
        made.web->Send = send;
        made.slides->Send = send;
        TControlerOwner::Settings s{made.media, made.web, made.slides, send, {}, [] { return 230; }, {}};
        made.owner = std::make_unique<TControlerOwner>(std::move(s));
        for (TControlerListView* l : {static_cast<TControlerListView*>(made.media),
                                      static_cast<TControlerListView*>(made.web),
                                      static_cast<TControlerListView*>(made.slides)})
            l->setGeometry(0, 0, 1400, 260);
        made.media->hide();
        made.slides->hide();
        window.show();
        made.owner->Players({{kComponentMediaPlayer, 0, 0x51, 0x61, u"clip.mp4"},
                             {kComponentWebPlayer, 0, 0x51, 0x61, u"http://a/"},
                             {kComponentOfficePlayer, 0, 0x51, 0x61, u"A\r\nB\r\nC\r\n"}});
    }
    bool loggedIn() {
        return links.until([&] { return host->Logined_b8.load() && host->LoginReady_b8.load() && fake.loggedIn(); });
    }
    // What arrived since the last call, ended by a marker of our own.
    std::vector<Bytes> sent() {
        const Bytes marker = makeHead(kMainCommand, 999, kComponentMultiConsole, kComponentControlServer).bytes();
        links.links->SendDataToBXOG(host, marker.data(), uint32_t(marker.size()), true);
        std::vector<Bytes> out;
        links.until([&] {
            const auto all = fake.received();
            for (size_t i = seen; i < all.size(); ++i)
                if (all[i] == marker) {
                    out.assign(all.begin() + long(seen), all.begin() + long(i));
                    seen = i + 1;
                    return true;
                }
            return false;
        });
        return out;
    }
    // The mouse as the window system gives it: to the window, which hands
    // a release to the widget that took the press.
    void mouse(QEvent::Type type, QPoint windowPoint, Qt::KeyboardModifiers mods = {}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent e(type, QPointF(windowPoint), QPointF(window.mapToGlobal(windowPoint)), Qt::LeftButton, held, mods);
        QApplication::sendEvent(window.windowHandle(), &e);
    }
    void press(QWidget& w, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseButtonPress, w.mapTo(&window, w.rect().center()), mods);
    }
    void releaseAt(QPoint windowPoint, Qt::KeyboardModifiers mods = {}) {
        mouse(QEvent::MouseButtonRelease, windowPoint, mods);
    }
    void click(QWidget& w, Qt::KeyboardModifiers mods = {}) {
        press(w, mods);
        releaseAt(w.mapTo(&window, w.rect().center()), mods);
    }
};

TEST(ControlerCommands, WebPageButtonsPressAndRelease) {
    CommandRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sent();
    TWEBControlerItem* tile = rig.made.web->Item(0);
    ASSERT_TRUE(tile);
    const uint64_t id = tile->ID_u64p();
    // Locked: the cover takes the press, no button sees it.
    rig.press(*tile->PageButton(3));
    rig.releaseAt(tile->PageButton(3)->mapTo(&rig.window, tile->PageButton(3)->rect().center()));
    EXPECT_TRUE(rig.sent().empty()) << "a locked tile's buttons send nothing";

    rig.click(*tile->Lock().Edit_Button_tp());
    ASSERT_TRUE(tile->Lock().Editing_b8p());
    tile->URL_Edit_tp()->setText(QStringLiteral("ab"));
    for (int tag = 0; tag <= 8; ++tag) {
        TButton* b = tile->PageButton(tag);
        rig.press(*b);
        rig.releaseAt(b->mapTo(&rig.window, b->rect().center()));
    }
    const auto got = rig.sent();
    std::vector<Bytes> want;
    for (int tag = 0; tag <= 8; ++tag) {
        char head[80];
        if (tag >= 1 && tag <= 6) {
            std::snprintf(head, sizeof head, "574B2000 30000000 00 02 0502 0100 4375 3E75 %02X00 00000000", tag);
            want.push_back(fixture(head, id, kTarget));
        }
        if (tag == 0) {
            want.push_back(fixture("574B2001 38000000 00 02 0502 0100 4375 3E75 0000 00000000", id,
                                   std::string(kTarget) + "0600 6100 6200 0000"));
        } else {
            std::snprintf(head, sizeof head, "574B2001 30000000 00 02 0502 0100 4375 3E75 %02X00 00000000", tag);
            want.push_back(fixture(head, id, kTarget));
        }
    }
    EXPECT_EQ(got, want);

    // An empty address: 52 bytes, the string only its NUL.
    tile->URL_Edit_tp()->clear();
    rig.click(*tile->PageButton(0));
    // Released outside the tile, the arrow still stops.
    rig.press(*tile->PageButton(3));
    rig.releaseAt(QPoint(1300, 250));
    EXPECT_EQ(rig.sent(),
              (std::vector<Bytes>{
                  fixture("574B2001 34000000 00 02 0502 0100 4375 3E75 0000 00000000", id, std::string(kTarget) + "0200 0000"),
                  fixture("574B2000 30000000 00 02 0502 0100 4375 3E75 0300 00000000", id, kTarget),
                  fixture("574B2001 30000000 00 02 0502 0100 4375 3E75 0300 00000000", id, kTarget)}));
}

TEST(ControlerCommands, SlideButtonsPictureAndList) {
    CommandRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sent();
    rig.made.web->hide();
    rig.made.slides->show();
    TPPTControlerItem* tile = rig.made.slides->Item(0);
    ASSERT_TRUE(tile);
    const uint64_t id = tile->ID_u64p();
    int clicks = 0;
    rig.made.slides->OnItemClick = [&](TControlerItem*) { ++clicks; };
    // What the host pushes selects without a command.
    tile->DecodeSlides(QStringLiteral("A\r\nB\r\nC\r\n"), 2);
    tile->SetCurrentSlide(1);
    EXPECT_EQ(tile->CurrentSlide(), 1);
    EXPECT_TRUE(rig.sent().empty());

    rig.click(*tile->Lock().Edit_Button_tp());
    rig.click(*tile->PreviousSlide_Button_tp());
    rig.click(*tile->PageView_Image_tp(), Qt::ShiftModifier);
    rig.click(*tile->NextSlide_Button_tp());
    rig.click(*tile->PageView_Image_tp());
    tile->SlideList_ComboBox_tp()->setCurrentIndex(2);  // the operator's choice with the list closed
    EXPECT_EQ(rig.sent(),
              (std::vector<Bytes>{fixture("574B2000 30000000 00 02 F202 0100 4375 3E75 0000 00000000", id, kTarget),
                                  fixture("574B2000 30000000 00 02 F202 0100 4375 3E75 0000 00000000", id, kTarget),
                                  fixture("574B2000 30000000 00 02 F302 0100 4375 3E75 0000 00000000", id, kTarget),
                                  fixture("574B2000 30000000 00 02 F302 0100 4375 3E75 0000 00000000", id, kTarget),
                                  fixture("574B2000 30000000 00 02 F402 0100 4375 3E75 0200 00000000", id, kTarget)}));
    EXPECT_EQ(clicks, 2) << "the buttons' commands fire the list's click, the picture's do not";
}

TEST(ControlerCommands, SlideTextWithoutLineEndsGivesNoSlidesAndSendsNothing) {
    CommandRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sent();
    TPPTControlerItem* tile = rig.made.slides->Item(0);
    tile->DecodeSlides(QStringLiteral("A\nB\rC"), 0);
    EXPECT_TRUE(tile->SlideTitles().isEmpty());
    EXPECT_EQ(tile->CurrentSlide(), -1);
    tile->DecodeSlides(QStringLiteral("A\r\nB"), 0);  // the text after the last pair is no title
    EXPECT_EQ(tile->SlideTitles(), QStringList{"A"});
    EXPECT_TRUE(rig.sent().empty());
}

TEST(ControlerCommands, MediaTileEvents) {
    CommandRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sent();
    TMediaPlayControlerItem* tile = rig.made.media->Item(0);
    ASSERT_TRUE(tile);
    const uint64_t id = tile->ID_u64p();
    tile->PlayClick();  // pause
    tile->PlayClick();  // play
    tile->FastClick();  // 2
    tile->TrackCtrlBar_tp().OnPositionChange(tile->TrackCtrlBar_tp(), 3000);
    tile->SetVolume_u8p(40);  // the volume control's change, sound off
    tile->SoundControler_tp().OnSoundChange(tile->SoundControler_tp(), true);
    EXPECT_EQ(rig.sent(),
              (std::vector<Bytes>{
                  fixture("574B2000 30000000 00 02 6602 0100 4375 3E75 0000 00000000", id, kTarget),
                  fixture("574B2000 30000000 00 02 6402 0100 4375 3E75 0000 00000000", id, kTarget),
                  fixtureAfter("574B2000 34000000 00 02 6302 0100 4375 3E75 0000 00000000", "00000040", id, kTarget),
                  fixtureAfter("574B2000 38000000 00 02 6202 0100 4375 3E75 0000 00000000", "B80B000000000000", id,
                               kTarget),
                  fixture("574B2000 30000000 00 02 6702 0100 4375 3E75 2800 00000000", id, kTarget),
                  fixture("574B2001 30000000 00 02 6702 0100 4375 3E75 2800 00000000", id, kTarget)}));
}

TEST(ControlerCommands, NothingWithoutALoggedInCurrentHost) {
    CommandRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.sent();
    TWEBControlerItem* web = rig.made.web->Item(0);
    TMediaPlayControlerItem* media = rig.made.media->Item(0);
    TPPTControlerItem* slides = rig.made.slides->Item(0);
    rig.links.manager->SetZRPWInfo_Current_prp(nullptr);
    rig.click(*web->Lock().Edit_Button_tp());
    rig.click(*web->PageButton(0));
    media->PlayClick();
    slides->NextClick();
    rig.links.manager->SetZRPWInfo_Current_prp(rig.host);
    EXPECT_TRUE(rig.sent().empty());
}

}  // namespace
