// The operator panel's title page over the real titles manager, messages
// posted to the panel and delivered by the event loop: what reaches
// tickerband's port (a socket of the test's own) and what the title file keeps.
#include "host/contents/scroll_title_page_links.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "host/contents/scroll_titler.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/pages/function_manager_form.h"
#include "platform/messages.h"
#include "testsupport/loopback.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {
using namespace std::chrono_literals;
using common::RScrollTitle_Info;
using Bytes = std::vector<uint8_t>;

RScrollTitle_Info title(uint32_t id, uint8_t used, std::u16string text) {
    RScrollTitle_Info t;
    t.Act_r = {id, used, 3, 1, 0, {0, 0, 1920, 200}};
    t.Font_r.Head_r = {255, 150, 0, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.BGPanel_r = {1, 150, 0, 0};
    t.Name_pc16 = u"Title";
    t.Title_pc16 = std::move(text);
    return t;
}

bool deliverUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct Rig {
    testsupport::ScratchTree tree;
    testsupport::PlainDatagramSocket ticker;  // tickerband's port
    std::unique_ptr<contents::TScrollTitler> titler;
    std::unique_ptr<panel::TFunctionManagerForm> form;

    Rig() {
        testsupport::widgetApp();
        contents::TScrollTitler::Settings s;
        s.systemDir = tree.path() / "System";
        s.tickerPort = ticker.port();
        s.watchTicker = false;
        contents::TScrollTitler::Links l;
        l.titlesChanged = [this] {
            if (form) platform::postMessage(form.get(), kMsgTitlesInUse, 0, 0);
        };
        titler = std::make_unique<contents::TScrollTitler>(s, l);
        panel::TFunctionManagerForm::Links f;
        f.maxBounds = [] { return common::TRect{0, 0, 3840, 2160}; };
        f.titles = contents::scrollTitlePageLinks(*titler);
        form = std::make_unique<panel::TFunctionManagerForm>(std::move(f));
    }
    panel::TScrollTitlePage& page() { return *form->ScrollTitle_Page(); }
    void post(int64_t w, int64_t l, std::optional<RScrollTitle_Info> t = std::nullopt) {
        ASSERT_TRUE(platform::postMessage(form.get(), kMsgTitleFromConsole, w, l,
                                          t ? platform::makePayload(*t) : nullptr));
    }
    // The next command at the port: sub type and Value_n32 (the id of a 953,
    // else the record's).
    std::optional<std::pair<uint16_t, uint32_t>> next() {
        std::optional<Bytes> d;
        deliverUntil([&] { return (d = ticker.receive(20ms)).has_value(); });
        if (!d) return std::nullopt;
        const auto h = RMessageHead_Head::read(*d);
        if (!h) return std::nullopt;
        if (h->SubType_e16 == common::kSubTitleClose) return std::pair{h->SubType_e16, uint32_t(h->Value_n32)};
        common::ByteReader r(std::span<const uint8_t>(*d).subspan(kMessageHeadSize));
        const auto t = common::readTitleRecord(r);
        return std::pair{h->SubType_e16, t ? t->Act_r.ID_u32 : 0u};
    }
    bool quiet() { return !ticker.receive(300ms); }
};

using Command = std::optional<std::pair<uint16_t, uint32_t>>;

TEST(TitlePageOverTheTitler, ConsoleMessagesAddModifyAndDeleteThroughTheList) {
    Rig rig;
    ASSERT_NE(rig.form->ScrollTitle_Page(), nullptr);
    rig.post(0, 0, title(5, 1, u"first"));
    EXPECT_EQ(rig.next(), (Command{{951, 5}}));
    ASSERT_TRUE(rig.titler->GetScrollTitle_Copy(5));
    EXPECT_EQ(rig.page().RowOf(5), 0);

    rig.post(0, 0, title(5, 1, u"changed"));
    EXPECT_EQ(rig.next(), (Command{{952, 5}}));
    EXPECT_EQ(rig.titler->GetScrollTitle_Copy(5)->Title_pc16, u"changed");

    rig.post(0, 0, title(5, 1, u"changed"));  // nothing differs
    rig.post(0, 0, title(6, 0, u"hidden"));
    EXPECT_TRUE(deliverUntil([&] { return rig.page().RowOf(6) == 1; }));
    EXPECT_TRUE(rig.quiet()) << "an unchanged or hidden title reached the ticker";

    rig.post(5, 1);
    EXPECT_EQ(rig.next(), (Command{{953, 5}}));
    EXPECT_TRUE(deliverUntil([&] { return rig.page().RowOf(5) == -1; }));
    EXPECT_FALSE(rig.titler->GetScrollTitle_Copy(5));

    rig.post(-1, 1);
    EXPECT_EQ(rig.next(), (Command{{953, common::kAllTitles}}));
    EXPECT_TRUE(deliverUntil([&] { return rig.page().ScrollTitle_Titles_ListView()->Count() == 0; }));
    EXPECT_TRUE(rig.titler->List_Titles_tp().empty());
    EXPECT_EQ(rig.form->messages().unhandled(), 0u);
}

TEST(TitlePageOverTheTitler, EditingAShownTitleSends952AndAnUnchangedReadNothing) {
    Rig rig;
    rig.post(0, 0, title(7, 1, u"shown"));
    ASSERT_EQ(rig.next(), (Command{{951, 7}}));
    auto* list = rig.page().ScrollTitle_Titles_ListView();
    list->setCurrentItem(list->topLevelItem(0));
    rig.page().ScrollTitle_Modify_Button_tcClick();
    EXPECT_TRUE(rig.quiet()) << "an unchanged read sent a command";
    rig.page().TitleContext_Memo()->setPlainText("edited on the wall");
    rig.page().ScrollTitle_Modify_Button_tcClick();
    EXPECT_EQ(rig.next(), (Command{{952, 7}}));
    EXPECT_EQ(rig.titler->GetScrollTitle_Copy(7)->Title_pc16, u"edited on the wall");
}

TEST(TitlePageOverTheTitler, ClosingAllByTheManagerClearsTheMarks) {
    Rig rig;
    rig.post(0, 0, title(8, 1, u"a"));
    ASSERT_EQ(rig.next(), (Command{{951, 8}}));
    rig.titler->CloseAllTitle();  // as a case without titles does
    auto* list = rig.page().ScrollTitle_Titles_ListView();
    EXPECT_TRUE(deliverUntil([&] { return !list->Checked(0); }));
    EXPECT_EQ(rig.next(), (Command{{953, common::kAllTitles}}));
    EXPECT_TRUE(rig.quiet()) << "the mark's change went back to the ticker";
    EXPECT_EQ(rig.page().RecordOf(0)->Act_r.Used_b8, 0);
}

}  // namespace
