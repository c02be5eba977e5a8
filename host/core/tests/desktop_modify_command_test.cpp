// A console's desktop-sharer edit (wall command 541) through the desktops page
// into the sharers' file: stored and told to the sub-controller once, and a
// cut command changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "host/core/capture/desktop_sharer_store.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/panel/pages/desktops_page.h"
#include "host/viewers/tests/viewer_rig.h"
#include "testsupport/bytes_at.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The defaults form a valid edit from the control server that changes each stored value, so a row
// names only what it varies.
struct Modify541 {
    uint16_t sender = kComponentControlServer;
    std::u16string id = u"S-1", name = u"lobby", alarm = u"door";
    uint8_t kind = 1;
    int16_t time = 45;
    int32_t cutBytes = 0;    // taken off the end, Size_u32 following
    int32_t sizeExtra = 0;   // Size_u32 beyond the datagram
};

// Builds the datagram: the head, a login ID of 8 bytes for the two console senders only, then the
// three counted texts.
Bytes command(const Modify541& m) {
    const bool console = m.sender == kComponentTouchConsole || m.sender == kComponentMultiConsole;
    common::ByteWriter body;
    if (console) body.u64(0x1122334455667788ULL);
    for (const std::u16string* t : {&m.id, &m.name, &m.alarm}) writeCountedString(body, *t);
    Bytes b = body.take();
    // The cut comes before the head is made, so the size in the head matches the shortened body
    // and the damage shows only in the texts. The cut must not exceed the body, or the subtraction
    // wraps.
    b.resize(b.size() - static_cast<size_t>(m.cutBytes));
    auto head = makeHead(kMainCommand, 541, m.sender, kComponentHost,
                         static_cast<uint32_t>(kMessageHeadSize + b.size() + static_cast<size_t>(m.sizeExtra)));
    // The system kind and the edit time travel in the head, not in the body.
    head.Head_r.Kind_u8 = m.kind;
    head.Value_n16 = m.time;
    common::ByteWriter w;
    head.writeTo(w);
    w.bytes(b);
    return w.take();
}

// Runs a command along its full path: the dispatcher decodes it, the page compares it with the
// sharer's settings, and the links lead to a real store on a scratch file and to a list that
// stands for the sub-controller.
struct DesktopModifyCommand : ::testing::Test {
    void SetUp() override {
        RDesktopSharer_Info s;
        s.Head_r.ID_u64 = 1;
        s.ID_pc16 = u"S-1";
        s.Alias_pc16 = u"desk";
        s.AlarmContent_pc16 = u"watch";
        // The starting state that the dropped rows compare with: a stop-edit time of 20 and one
        // sharer, S-1, with alias desk and alarm text watch.
        const Bytes f = encodeDesktopSharerFile({20, {s}});
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
        ASSERT_TRUE(store.Load());
        panel::TDesktopsPage::Links l;
        l.sharer = [this](const std::u16string& id) -> std::optional<panel::RSharerSettings> {
            const auto* r = store.Find(id);
            if (!r) return std::nullopt;
            return panel::RSharerSettings{r->Alias_pc16, r->AlarmContent_pc16, r->Head_r.CtrlOS_u8};
        };
        l.stopEditTime = [this] { return store.StopEditTimes_MouseStatic_u32p(); };
        l.save = [this](const std::u16string& id, const panel::RSharerSettings& s, uint32_t t) {
            return store.Modify(id, s.Alias_s16, s.AlarmContent_s16, s.CtrlOS_u8, t);
        };
        // Keeps a copy, since the span is only borrowed, and returns the full length as a complete
        // send would.
        l.sendToQFW = [this](std::span<const uint8_t> m) {
            toQFW.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        page = std::make_unique<panel::TDesktopsPage>(std::move(l));
        // The page gets its tile by hand, with the same ID and texts as the stored sharer.
        auto* t = page->InputerListView()->Add_ViewItem(730, 130);
        t->Source_r = panel::RInputerTile{{}, u"S-1", u"", u"desk", u"watch"};
        ViewerCommandDispatch::Links d;
        d.modifyDesktop = [this](const std::u16string& id, const std::u16string& name, const std::u16string& alarm,
                                 uint8_t kind, int32_t time) { page->ModifyFromConsole(id, name, alarm, kind, time); };
        dispatch = std::make_unique<ViewerCommandDispatch>(*wall.engine, wall.geometry.get(), std::move(d));
    }
    // The file as another run of the host would read it.
    RDesktopSharer_Info stored() {
        // A second store reads the file from disk, so an edit that only reached the memory of the
        // first one doesn't pass. With an empty list, at(0) throws and fails the test.
        TDesktopSharerStore again(file);
        EXPECT_TRUE(again.Load());
        return again.List().at(0);
    }
    // The order matters: the file path needs the folder and the store needs the path. The page and
    // the dispatcher come last and so are destroyed first, while what their links use still
    // exists.
    viewers::testing::WallRig wall{viewers::testing::gridLayout(1, 1)};
    testsupport::ScratchDir dir;
    fs::path file = dir.path() / "DIA" / "DIA.ifm";
    TDesktopSharerStore store{file};
    std::vector<Bytes> toQFW;
    std::unique_ptr<panel::TDesktopsPage> page;
    std::unique_ptr<ViewerCommandDispatch> dispatch;
};

struct Carried {
    const char* name;
    Modify541 m;
};
class DesktopModifyCarried : public DesktopModifyCommand, public ::testing::WithParamInterface<Carried> {};

TEST_P(DesktopModifyCarried, IsStoredAndToldOnceAndAnUnchangedRepeatSendsNo541) {
    const Modify541& m = GetParam().m;
    ASSERT_TRUE(dispatch->dispatch(command(m)));
    const auto s = stored();
    EXPECT_EQ(s.Alias_pc16, m.name);
    EXPECT_EQ(s.AlarmContent_pc16, m.alarm);
    // The kind is reduced to 0 or 1 on its way to the file: 255 is stored as 1.
    EXPECT_EQ(s.Head_r.CtrlOS_u8, m.kind != 0 ? 1 : 0);
    // Negative times are stored as zero, so INT16_MIN gives 0, while 32767 is kept.
    EXPECT_EQ(store.StopEditTimes_MouseStatic_u32p(), static_cast<uint32_t>(std::max<int16_t>(m.time, 0)));
    ASSERT_EQ(toQFW.size(), 1u);
    // The notice has the command's number at offset 10 and the reduced kind in byte 3.
    EXPECT_EQ(testsupport::at<uint16_t>(toQFW[0], 10), 541);
    EXPECT_EQ(toQFW[0][3], m.kind != 0 ? 1 : 0);

    ASSERT_TRUE(dispatch->dispatch(command(m)));
    EXPECT_EQ(toQFW.size(), 1u) << "nothing changed: no second notice";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopModifyCarried,
    ::testing::Values(Carried{"FromTheControlServer", {}},
                      Carried{"FromATouchConsoleAfterItsLoginId", {.sender = kComponentTouchConsole}},
                      Carried{"AnyNonZeroKindIsTheOtherSystem", {.kind = 255}},
                      Carried{"LongestTime", {.time = INT16_MAX}},
                      Carried{"NegativeTimeIsZero", {.time = INT16_MIN}}),
    testsupport::RowName{});

struct Dropped {
    const char* name;
    Modify541 m;
};
class DesktopModifyDropped : public DesktopModifyCommand, public ::testing::WithParamInterface<Dropped> {};

// Compares the file byte for byte as well as the decoded values, so a change in a field not
// checked by name is caught too.
TEST_P(DesktopModifyDropped, ChangesNothing) {
    const Bytes before = [&] {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }();
    // The result is left unchecked, because some rows are well-formed commands that fail only
    // later, such as the one for an unknown sharer.
    dispatch->dispatch(command(GetParam().m));
    const auto s = stored();
    EXPECT_EQ(s.Alias_pc16, u"desk");
    EXPECT_EQ(store.StopEditTimes_MouseStatic_u32p(), 20u);
    EXPECT_TRUE(toQFW.empty());
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), before);
}

// Unchanged repeats the four starting values, so there is nothing to save or tell. EmptyName is
// whole and names a known sharer, but an empty alias is not taken. SizePastTheDatagram has intact
// texts and a head that claims one byte more than was sent.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopModifyDropped,
    ::testing::Values(Dropped{"AlarmTextCut", {.cutBytes = 1}},
                      Dropped{"AlarmTextMissing", {.alarm = u"", .cutBytes = 4}},
                      Dropped{"SizePastTheDatagram", {.sizeExtra = 1}},
                      Dropped{"UnknownSharer", {.id = u"S-2"}},
                      Dropped{"Unchanged", {.name = u"desk", .alarm = u"watch", .kind = 0, .time = 20}},
                      Dropped{"EmptyName", {.name = u""}}),
    testsupport::RowName{});

}  // namespace
