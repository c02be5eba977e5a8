// Office documents through the whole chain: a console opens a document in a
// viewer of the real host, the real docplayer the host starts registers with
// the real control server, the consoles learn of it from the player list,
// and a console's zoom (757) and slide commands (754-756) reach the player.
#include <functional>

#include "controlserver/tests/wall_e2e_rig.h"
#include "platform/text.h"
#include "players/office/docplayer/tests/office_fixtures.h"

using namespace csrvtest;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kTextPlayer = 30020;
constexpr uint8_t kDepotText = 3, kDepotPresentation = 2;

struct PlayerEntry {
    uint16_t kind = 0;
    uint16_t index = 0;
    uint64_t viewer = 0;
    std::u16string context;
};

// The entries of a player list (218); nullopt when it does not read whole.
std::optional<std::vector<PlayerEntry>> playerList(const Bytes& m) {
    const auto h = RMessageHead_Head::read(m);
    if (!h || h->SubType_e16 != 218 || h->Value_n32 < 0) return std::nullopt;
    common::ByteReader r(std::span<const uint8_t>(m).subspan(kMessageHeadSize));
    std::vector<PlayerEntry> out;
    for (int32_t i = 0; i < h->Value_n32; ++i) {
        PlayerEntry e;
        e.kind = r.u16();
        e.index = r.u16();
        r.u64();
        e.viewer = r.u64();
        auto text = readCountedString(r);
        if (!text || r.failed()) return std::nullopt;
        e.context = std::move(*text);
        out.push_back(std::move(e));
    }
    return out;
}

class OfficeThroughTheServer : public WallE2E {
protected:
    void SetUp() override {
        WallE2E::SetUp();
        if (IsSkipped()) return;
        // The conversions of the fixtures are kept across runs: LibreOffice is slow.
        fs::create_directories(docplayer::testing::fixtureDir() / "cache");
        fs::create_directories(tree_.path() / "System/Office");
        fs::create_directory_symlink(docplayer::testing::fixtureDir() / "cache", tree_.path() / "System/Office/Cache");
        log_ = tree_.path() / "run.log";
        startHost({}, log_);
        login_ = readyConsole(console_);
        ASSERT_NE(login_, 0u);
        const auto list = next([](const RMessageHead_Head& h, const Bytes&) { return h.SubType_e16 == 212; }, 10s);
        ASSERT_TRUE(list) << "no viewer list";
        ASSERT_GE(list->size(), 32u + 8u);
        viewer_ = u64At(*list, 32);  // the first viewer's record: parent id, then id
        ASSERT_NE(viewer_, 0u);
    }
    // The next message that satisfies accept, beating each second so the login stays.
    std::optional<Bytes> next(const std::function<bool(const RMessageHead_Head&, const Bytes&)>& accept,
                              std::chrono::milliseconds within) {
        const uint64_t until = platform::GetTickCount64() + static_cast<uint64_t>(within.count());
        uint64_t lastHeart = 0;
        while (platform::GetTickCount64() < until) {
            if (platform::GetTickCount64() - lastHeart >= 1000) {
                if (!console_.sendAll(head(kMainSession, 5, kMessageHeadSize, kComponentMultiConsole)))
                    return std::nullopt;
                lastHeart = platform::GetTickCount64();
            }
            auto m = readMessage(console_, 300ms);
            if (!m) continue;
            const auto h = RMessageHead_Head::read(*m);
            if (h && accept(*h, *m)) return m;
        }
        return std::nullopt;
    }
    // 519 of an office document into the first viewer.
    bool open(const fs::path& document, uint8_t type) {
        const std::u16string path = platform::toUtf16(document.string());
        auto m = withLogin(kMainCommand, 519, 32, login_);
        m[3] = 3;  // Kind: an office document
        common::ByteWriter body(m);
        body.u64(viewer_);
        body.u8(type);
        writeCountedString(body, path);
        putI32(m, 4, static_cast<int32_t>(m.size()));
        return console_.sendAll(m);
    }
    // A player command as a console sends it: the viewer at 40.
    bool command(uint16_t subType, int16_t value16, int32_t value32) {
        auto m = withLogin(kMainCommand, subType, 48, login_);
        putU16(m, 18, static_cast<uint16_t>(value16));
        putI32(m, 20, value32);
        putU64(m, 40, viewer_);
        return console_.sendAll(m);
    }
    // The player list that names a player of kind for the viewer.
    std::optional<PlayerEntry> listed(uint16_t kind, std::chrono::milliseconds within) {
        std::optional<PlayerEntry> found;
        next([&](const RMessageHead_Head& h, const Bytes& m) {
            if (h.SubType_e16 != 218) return false;
            const auto list = playerList(m);
            if (!list) return false;
            for (const auto& e : *list)
                if (e.kind == kind && e.viewer == viewer_) found = e;
            return found.has_value();
        }, within);
        return found;
    }

    fs::path log_;
    testsupport::PlainStream console_;
    uint64_t login_ = 0;
    uint64_t viewer_ = 0;
};

TEST_F(OfficeThroughTheServer, ATextDocumentRegistersAndTakesTheConsolesZoom) {
    const fs::path doc = docplayer::testing::threePageText();
    ASSERT_TRUE(open(doc, kDepotText));
    const auto entry = listed(kTextPlayer, 90s);
    ASSERT_TRUE(entry) << "no player list names the text player; the server logged "
                       << testsupport::occurrences(log_, "registration 491 cut short") << " cut registrations";
    EXPECT_EQ(entry->context, platform::toUtf16(doc.string()));
    EXPECT_EQ(testsupport::occurrences(log_, "registration 491 cut short"), 0u);

    // Steps of a console's zoom, as the player carries them out.
    struct Step {
        int16_t step;
        const char* shows;
    };
    for (const Step s : {Step{-20, "docplayer: zoom 80\n"}, Step{50, "docplayer: zoom 130\n"}}) {
        ASSERT_TRUE(command(757, s.step, kTextPlayer));
        EXPECT_TRUE(testsupport::waitFor([&] { return testsupport::occurrences(log_, s.shows) == 1; }, 20s))
            << "the player did not log \"" << s.shows << "\"";
    }
}

TEST_F(OfficeThroughTheServer, SlidesRegisterAndFollowTheConsolesSlideCommands) {
    ASSERT_TRUE(open(docplayer::testing::threeSlides(), kDepotPresentation));
    const auto entry = listed(kComponentOfficePlayer, 120s);
    ASSERT_TRUE(entry) << "no player list names the slide player";
    EXPECT_NE(entry->context.find(u"Opening"), std::u16string::npos);
    // Each command pages; the player reports its slide, which the server
    // relays to the consoles.
    struct Step {
        uint16_t command;
        int16_t value;
        int16_t index;
    };
    for (const Step s : {Step{755, 0, 1}, Step{756, 2, 2}, Step{754, 0, 1}}) {
        ASSERT_TRUE(command(s.command, s.value, 0));
        const auto report = next([&](const RMessageHead_Head& h, const Bytes&) {
            return h.SubType_e16 == 270 && h.Value_n16 == s.index;
        }, 20s);
        EXPECT_TRUE(report) << s.command << ": no report of slide " << s.index + 1;
    }
}

}  // namespace
