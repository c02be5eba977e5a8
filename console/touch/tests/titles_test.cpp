/*
 * Checks how a pushed list of scroll titles is merged into the list the touch console holds, and
 * which notices come of it. The first case calls the merge directly, row by row. The second sends
 * a real message through the fake server, so that the record reader, the merge and the posting to
 * the title form run one after the other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/titles.h"
#include "platform/messages.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

using namespace std::chrono_literals;
using common::RScrollTitle_Info;

namespace {

// The defaults are the common starting record: a row that changes one argument differs from
// title(1) in that one respect, and so should raise one kind of notice.
RScrollTitle_Info title(uint32_t id, std::u16string name = u"news", uint8_t used = 1, uint8_t speed = 3) {
    RScrollTitle_Info t;
    t.Act_r.ID_u32 = id;
    t.Act_r.Used_b8 = used;
    t.Act_r.Speed_u8 = speed;
    t.Act_r.Area_r = {0, 0, 1920, 80};
    t.Font_r.Name_pc16 = u"Sans";
    t.Font_r.Head_r.Size_u16 = 24;
    t.Name_pc16 = std::move(name);
    t.Title_pc16 = u"Hello wall";
    return t;
}

}  // namespace

TEST(TouchTitles, TheMergeNoticesEachKindOfChange) {
    struct Row {
        const char* name;
        std::vector<RScrollTitle_Info> current, pushed;
        // Expected wParam and lParam of each notice. A rename, a change of the used flag and any
        // other tested change give the title's ID with 1, 2 or 3; a new title gives 0 with 4, and
        // a list that becomes empty gives 0 with 0. A title that goes while others stay gives
        // none.
        std::vector<std::pair<int64_t, int64_t>> notices;
    } rows[] = {
        {"equal", {title(1)}, {title(1)}, {}},
        {"renamed", {title(1)}, {title(1, u"other")}, {{1, 1}}},
        {"shown", {title(1)}, {title(1, u"news", 0)}, {{1, 2}}},
        {"changed", {title(1)}, {title(1, u"news", 1, 9)}, {{1, 3}}},
        {"new", {title(1)}, {title(1), title(2)}, {{0, 4}}},
        {"emptied", {title(1), title(2)}, {}, {{0, 0}}},
        {"empty stays empty", {}, {}, {}},
        {"gone", {title(1), title(2)}, {title(2)}, {}},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto current = row.current;
        // Copied before the call, so that the comparison below does not depend on what the merge
        // does to its argument.
        const auto pushed = row.pushed;
        const auto notices = console::touch::UpdateTitleList(current, row.pushed);
        std::vector<std::pair<int64_t, int64_t>> got;
        for (const auto& n : notices) got.emplace_back(n.wParam, n.lParam);
        EXPECT_EQ(got, row.notices);
        EXPECT_EQ(current, pushed);
        for (const auto& n : notices)
            if (n.lParam == 4) {
                ASSERT_TRUE(n.title);
                EXPECT_EQ(n.title->Act_r.ID_u32, 2u);
            }
    }
}

TEST(TouchTitles, ARecordCutMidStringEndsTheListKeepingTheOnesBefore) {
    testsupport::coreApp();
    testsupport::ScratchDir dir;
    console_test::FakeControlServer server;
    console_test::FakeReply reply;
    reply.touch = true;
    server.setReply(reply);
    platform::MessageReceiver titleForm("touch.titles");
    std::vector<std::pair<int64_t, int64_t>> notices;
    titleForm.table().route(console::touch::kMsgTouchTitleChanged,
                            [&](platform::MessageEvent& e) { notices.emplace_back(e.wParam(), e.lParam()); });
    console::touch::TQDMX_MessageManager::Settings s;
    s.storeFile = dir.path() / "Local.ifm";
    s.keyFile = dir.path() / "secret.key";
    s.heartThread = false;
    console::touch::TQDMX_MessageManager links(s);
    links.SetTitleForm(&titleForm);
    ASSERT_TRUE(links.Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw"));

    common::ByteWriter w;
    common::writeTitleRecord(w, title(1));
    common::writeTitleRecord(w, title(2));
    auto body = w.take();
    body.resize(body.size() - 6);  // into the second record's title text
    // The size in the head fits the shortened body, so the message as a whole is well formed; it
    // is the count of 2 set below that promises more than the body holds.
    auto head = makeHead(1, 211, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = 2;
    auto message = head.bytes();
    message.insert(message.end(), body.begin(), body.end());
    ASSERT_TRUE(server.push(message));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return notices.size() == 1; }, 20s));
    // The list was empty before, so title 1 arrives as a new one.
    EXPECT_EQ(notices[0], (std::pair<int64_t, int64_t>{0, 4}));
    const auto titles = links.List_ScrollTitle_QDMX_tp();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], title(1));
}
