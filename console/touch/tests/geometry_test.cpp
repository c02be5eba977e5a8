#include <gtest/gtest.h>

#include <memory>

#include "console/multi/tests/fake_control_server.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/screens.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace {

struct GeometryRig {
    GeometryRig() {
        testsupport::coreApp();
        reply.touch = true;
        server.setReply(reply);
        console::touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        s.heartThread = false;
        links = std::make_unique<console::touch::TQDMX_MessageManager>(s);
    }
    bool login() { return links->Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw"); }
    common::TRect desktop() const {
        const auto d = platform::desktopRect();
        return {d.left, d.top, d.right, d.bottom};
    }
    testsupport::ScratchDir dir;
    console_test::FakeReply reply;
    console_test::FakeControlServer server;
    std::unique_ptr<console::touch::TQDMX_MessageManager> links;
};

}  // namespace

TEST(TouchGeometry, AValidAnswerIsTheLimitRectangle) {
    GeometryRig rig;
    ASSERT_TRUE(rig.login());
    console::touch::TAutoAlignSplicing align;
    align.Align(*rig.links);
    EXPECT_EQ(align.LimitWallRect_rp(), (common::TRect{10, 20, 1930, 1100}));
    EXPECT_TRUE(align.LimitShow_b8p());
}

TEST(TouchGeometry, EveryOtherAnswerGivesTheDesktop) {
    struct Row {
        const char* name;
        bool login;
        int width;
        uint16_t subType;
        uint32_t size;
    } rows[] = {
        {"no login", false, 1920, 219, 40},
        {"width 0", true, 0, 219, 40},
        {"width below 0", true, -5, 219, 40},
        {"another SubType", true, 1920, 218, 40},
        {"another size", true, 1920, 219, 44},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GeometryRig rig;
        rig.reply.limitWall = {100, 0, 100 + row.width, 900};
        rig.reply.limitSubType = row.subType;
        rig.reply.limitSize = row.size;
        rig.server.setReply(rig.reply);
        if (row.login) {
            ASSERT_TRUE(rig.login());
        }
        console::touch::TAutoAlignSplicing align;
        align.SetLimitWallRect_rp({1, 2, 3, 4});
        align.Align(*rig.links);
        EXPECT_EQ(align.LimitWallRect_rp(), rig.desktop());
    }
}

TEST(TouchGeometry, NoAnswerGivesTheDesktop) {
    GeometryRig rig;
    rig.reply.limitAnswered = false;
    rig.server.setReply(rig.reply);
    ASSERT_TRUE(rig.login());
    console::touch::TAutoAlignSplicing align;
    align.Align(*rig.links);
    EXPECT_EQ(align.LimitWallRect_rp(), rig.desktop());
    EXPECT_FALSE(align.LimitShow_b8p());
}

TEST(TouchLanguage, TheQueryTravelsOnAConnectionOfItsOwn) {
    GeometryRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.links->LoginerReady_BXOG());
    EXPECT_EQ(console::touch::GetServerLanguageID(*rig.links), 2052u);
    EXPECT_EQ(rig.server.languageQueries(), 1);
    for (const auto& m : rig.server.received()) EXPECT_NE(RMessageHead_Head::read(m)->SubType_e16, 470);
    rig.reply.languageId.reset();
    rig.server.setReply(rig.reply);
    EXPECT_EQ(console::touch::GetServerLanguageID(*rig.links), 0xFFFFFFFFu);
    EXPECT_EQ(rig.server.languageQueries(), 2);
}
