// The console's depot against the real host and the real control server it
// starts, run headless from a scratch copy of the staged tree in a private
// network: the list after a login, downloads, an upload, a delete, a copy on
// the wall PC and an emptied depot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/depot/material_depot_form.h"
#include "host/panel/kit/list_view.h"
#include "console/multi/depot/tests/depot_files.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

#include <QProgressBar>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using console::DepotEntry;
using console::DepotList;
using console_test::LinkRig;

namespace {

using Bytes = std::vector<uint8_t>;

using console_test::bytesOf;
using console_test::pattern;
using console_test::writeFile;

std::vector<std::string> names(const std::optional<DepotList>& list) {
    std::vector<std::string> out;
    if (list)
        for (const auto& p : *list) out.push_back(fs::path(platform::toUtf8(p)).filename().string());
    std::sort(out.begin(), out.end());
    return out;
}
std::vector<std::string> namesOfKind(const std::vector<DepotEntry>& entries, uint8_t kind) {
    DepotList list;
    for (const auto& e : entries)
        if (e.Kind_u8 == kind) list.push_back(e.Path_s16);
    return names(list);
}

class ConsoleDepotRealHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        fs::create_directories(tree_.path() / "Config");
        std::ofstream(tree_.path() / "Config/SysCfg.ini") << "[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n";
    }
    void TearDown() override {
        depot_.reset();
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    void start() {
        const auto started = console_test::startStagedHost(tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
        rig_ = std::make_unique<LinkRig>(true);
        console::TMaterialDepotManager::Settings s;
        s.programDir = rig_->dir.path();
        depot_ = std::make_unique<console::TMaterialDepotManager>(*rig_->manager, s);
        rig_->links->SetDepotFetch([this](const console::PZRPWInfo& r) { depot_->Download_MaterialDepotInfo(r); });
        record_ = console_test::host(0, u"127.0.0.1");
        depot_->AddMaterialDepotInfo(record_);
        ASSERT_TRUE(rig_->manager->AddZRPW(record_));
        ASSERT_TRUE(rig_->until([&] { return record_->LoginReady_b8.load(); }, 90s));
        rig_->manager->SetZRPWInfo_Current_prp(record_);
    }
    fs::path hostDepot(const char* folder) const { return tree_.path() / "MaterialFiles" / folder; }
    uint64_t id() const { return record_->Head_r.ID_u64; }
    // The 2211 list once the condition holds (the host rescans its depot every few seconds).
    std::vector<DepotEntry> listWhen(const std::function<bool(const std::vector<DepotEntry>&)>& holds) {
        std::vector<DepotEntry> got;
        testsupport::waitFor(
            [&] {
                got.clear();
                depot_->GetZRPWMaterialList(record_, got);
                return holds(got);
            },
            40s);
        return got;
    }

    // The control server among what the host started.
    std::optional<int> serverPid() const {
        for (int pid : testsupport::processesRunningFrom(tree_.path()))
            if (const auto exe = platform::processExecutablePath(pid);
                pid != host_ && exe && exe->filename() == fs::path(kControlServerProgram).filename())
                return pid;
        return std::nullopt;
    }
    std::unique_ptr<console::TMaterialDepotManagerForm> form(
        std::function<void(const console::RDepotDelivery&)> delivered) {
        console::TMaterialDepotManagerForm::Settings s;
        s.roots = {rig_->dir.path()};
        s.workerPeriod = 200ms;
        s.Delivered = std::move(delivered);
        s.Ask = [](const QString&, const QString&) { return true; };
        auto f = std::make_unique<console::TMaterialDepotManagerForm>(*depot_, record_, nullptr, s);
        f->show();
        return f;
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    std::unique_ptr<LinkRig> rig_;
    std::unique_ptr<console::TMaterialDepotManager> depot_;
    console::PZRPWInfo record_;
};

TEST_F(ConsoleDepotRealHost, ListsDownloadsUploadsCopiesAndDeletes) {
    const auto clip = pattern(900 * 1024, 1), still = pattern(5000, 2);
    writeFile(hostDepot("Video") / "clip.mp4", clip);
    writeFile(hostDepot("Video") / "Ext" / "clip.mp4.bmp", pattern(300, 3));
    writeFile(hostDepot("Video") / "Ext" / "clip.mp4.txt", pattern(40, 4));
    writeFile(hostDepot("Image") / "still.png", still);
    writeFile(hostDepot("Image") / "Ext" / "still.png.bmp", pattern(200, 5));
    writeFile(hostDepot("Image") / "Ext" / "still.png.txt", pattern(30, 6));
    writeFile(hostDepot("Office") / "deck.pptx", pattern(100, 7));
    writeFile(hostDepot("Office") / "REPORT.DOCX", pattern(100, 8));
    writeFile(hostDepot("Office") / "sheet.xlsx", pattern(100, 9));
    ASSERT_NO_FATAL_FAILURE(start());

    // The fetch after the login sorted the list and brought the thumbnails.
    EXPECT_EQ(names(depot_->GetMaterialFileList(id(), 0)), std::vector<std::string>{"clip.mp4"});
    EXPECT_EQ(names(depot_->GetMaterialFileList(id(), 1)), std::vector<std::string>{"still.png"});
    EXPECT_EQ(names(depot_->GetMaterialFileList(id(), 2)), std::vector<std::string>{"deck.pptx"});
    EXPECT_EQ(names(depot_->GetMaterialFileList(id(), 3)), std::vector<std::string>{"REPORT.DOCX"});
    EXPECT_EQ(names(depot_->GetMaterialFileList(id(), 4)), std::vector<std::string>{"sheet.xlsx"});
    for (const auto& [kind, name, folder] :
         {std::tuple{5, "clip.mp4.bmp", "Video"}, std::tuple{6, "clip.mp4.txt", "Video"},
          std::tuple{7, "still.png.bmp", "Image"}, std::tuple{8, "still.png.txt", "Image"}}) {
        const auto local = depot_->LocalFolderOfKind(id(), static_cast<uint8_t>(kind)) / name;
        ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(local); }, 10s)) << local;
        EXPECT_EQ(bytesOf(local), bytesOf(hostDepot(folder) / "Ext" / name)) << name;
    }
    EXPECT_TRUE(depot_->MissingThumbnails(record_).empty());

    // The video and the picture themselves.
    const std::vector<DepotEntry> wanted = {{0, depot_->GetMaterialFileList(id(), 0)->at(0)},
                                            {1, depot_->GetMaterialFileList(id(), 1)->at(0)}};
    const auto got = depot_->Download_ZRPWMaterialDepotFiles(record_, wanted);
    EXPECT_EQ(got.written, 2u);
    EXPECT_TRUE(got.complete);
    EXPECT_EQ(bytesOf(depot_->GetMaterialDepotPath(id(), 0) / "clip.mp4"), clip);
    EXPECT_EQ(bytesOf(depot_->GetMaterialDepotPath(id(), 1) / "still.png"), still);

    // An upload: in the depot, in the next list and in a pushed list.
    const auto up = pattern(1200 * 1024 + 3, 10);
    writeFile(rig_->dir.path() / "local" / "up.mp4", up);
    std::vector<int32_t> states;
    EXPECT_TRUE(depot_->InDepot_ClientMaterialFile(
        record_, rig_->dir.path() / "local" / "up.mp4", 0,
        [&](uint8_t, int32_t, int32_t, int32_t state, void*) { states.push_back(state); }, nullptr));
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), 0);
    EXPECT_EQ(states.back(), 2);
    ASSERT_TRUE(testsupport::waitFor([&] { return bytesOf(hostDepot("Video") / "up.mp4") == up; }, 20s));
    auto list = listWhen([](const auto& l) { return namesOfKind(l, 0).size() == 2; });
    EXPECT_EQ(namesOfKind(list, 0), (std::vector<std::string>{"clip.mp4", "up.mp4"}));
    // The host pushes its video list to the ready console; decoded, it names the same files.
    ASSERT_TRUE(rig_->until(
        [&] {
            for (const auto& m : rig_->hostMessages) {
                const auto head = RMessageHead_Head::read(m.Data);
                if (head && head->SubType_e16 == 210 && head->Head_r.Kind_u8 == 0) {
                    depot_->OnPushedFileList(record_, m.Data);
                    if (names(depot_->GetMaterialFileList(id(), 0)).size() == 2) return true;
                }
            }
            rig_->hostMessages.clear();
            return false;
        },
        40s));
    EXPECT_EQ(names(depot_->GetMaterialFileList(id(), 0)), namesOfKind(list, 0));

    // A copy on the wall PC into its depot.
    const auto source = tree_.path() / "Incoming" / "copied.mp4";
    writeFile(source, pattern(1500 * 1024, 11));
    states.clear();
    std::vector<int32_t> done;
    EXPECT_TRUE(depot_->InDepot_ZRPWMaterialFile(
        record_, platform::fileNameToUtf16(source.native()), 0,
        [&](uint8_t, int32_t, int32_t d, int32_t state, void*) {
            states.push_back(state);
            done.push_back(d);
        },
        nullptr));
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states.front(), 0);
    EXPECT_EQ(states.back(), 2);
    EXPECT_EQ(done.back(), 1500);
    for (size_t i = 1; i + 1 < states.size(); ++i) EXPECT_EQ(states[i], 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return bytesOf(hostDepot("Video") / "copied.mp4") == bytesOf(source); }, 10s));

    // A delete takes the file and its thumbnails on the host.
    EXPECT_TRUE(depot_->Delete_ZRPWMaterialFile(record_, depot_->GetMaterialFileList(id(), 0)->at(0), 0));
    EXPECT_FALSE(fs::exists(hostDepot("Video") / "clip.mp4"));
    EXPECT_FALSE(fs::exists(hostDepot("Video") / "Ext" / "clip.mp4.bmp"));
    EXPECT_FALSE(fs::exists(hostDepot("Video") / "Ext" / "clip.mp4.txt"));
    // Nothing is confirmed for a file the depot does not hold.
    EXPECT_FALSE(depot_->Delete_ZRPWMaterialFile(record_, u"never-there.mp4", 0));
}

TEST_F(ConsoleDepotRealHost, AnEmptyDepotFailsTheFetchAndClearsTheLists) {
    ASSERT_NO_FATAL_FAILURE(start());
    depot_->SetMaterialFileList(id(), 0, {u"/old/clip.mp4"});
    std::array<console::DepotTime, 5> before;
    for (uint8_t t = 0; t < 5; ++t) before[t] = depot_->GetUpdateTime(id(), t);
    std::vector<DepotEntry> out;
    EXPECT_FALSE(depot_->GetZRPWMaterialList(record_, out));
    EXPECT_FALSE(depot_->Download_MaterialDepotInfo(record_));
    for (uint8_t t = 0; t < 5; ++t) {
        EXPECT_EQ(depot_->GetMaterialFileList(id(), t), DepotList{}) << int(t);
        EXPECT_NE(depot_->GetUpdateTime(id(), t), before[t]) << int(t);
    }
}

TEST_F(ConsoleDepotRealHost, TheFormUploadsTickedFilesOneAfterTheOther) {
    testsupport::widgetApp();
    ASSERT_NO_FATAL_FAILURE(start());
    const auto local = rig_->dir.path() / "local";
    const auto one = pattern(3u << 20, 21), two = pattern((2u << 20) + 77, 22);
    writeFile(local / "one.mp4", one);
    writeFile(local / "two.mp4", two);
    struct Seen {
        uint64_t id;
        int32_t state;
    };
    std::vector<Seen> seen;
    std::unique_ptr<console::TMaterialDepotManagerForm> f;
    bool refused = false;
    f = form([&](const console::RDepotDelivery& d) {
        seen.push_back({d.ID_u64, d.State_n32});
        // Closing while the bar shows is refused.
        if (d.State_n32 == 1 && !refused) {
            f->close();
            refused = f->isVisible();
        }
    });
    f->ShowFolder(local);
    auto* list = f->LocalList(0);
    ASSERT_EQ(list->Count(), 2);
    list->SetChecked(0, true);
    list->SetChecked(1, true);
    f->AddToDepot();
    auto* depot = f->DepotList(0);
    ASSERT_EQ(depot->Count(), 2);
    ASSERT_TRUE(rig_->until(
        [&] {
            for (int r = 0; r < depot->Count(); ++r)
                if (depot->SubItems(r).size() > 2) return false;
            return true;
        },
        60s));
    EXPECT_TRUE(refused);
    EXPECT_EQ(depot->Count(), 2);
    EXPECT_EQ(bytesOf(hostDepot("Video") / "one.mp4"), one);
    ASSERT_TRUE(testsupport::waitFor([&] { return bytesOf(hostDepot("Video") / "two.mp4") == two; }, 20s));
    // One after the other: all of the first entry's reports, then the second's.
    std::vector<Seen> transfers;
    for (const auto& s : seen)
        if (s.id != 0) transfers.push_back(s);
    ASSERT_GE(transfers.size(), 6u);
    const uint64_t first = transfers.front().id;
    size_t switchAt = 0;
    while (switchAt < transfers.size() && transfers[switchAt].id == first) ++switchAt;
    ASSERT_LT(switchAt, transfers.size());
    for (size_t i = switchAt; i < transfers.size(); ++i) EXPECT_NE(transfers[i].id, first);
    for (const auto& part : {std::vector<Seen>(transfers.begin(), transfers.begin() + static_cast<long>(switchAt)),
                             std::vector<Seen>(transfers.begin() + static_cast<long>(switchAt), transfers.end())}) {
        EXPECT_EQ(part.front().state, 0);
        EXPECT_EQ(part.back().state, 2);
        for (size_t i = 1; i + 1 < part.size(); ++i) EXPECT_EQ(part[i].state, 1);
    }
    // With nothing left the bar goes, and the form closes.
    ASSERT_TRUE(rig_->until([&] { return !f->Progress(0)->isVisible(); }, 10s));
    f->close();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(ConsoleDepotRealHost, AServerKilledMidFileRemovesTheEntry) {
    testsupport::widgetApp();
    ASSERT_NO_FATAL_FAILURE(start());
    const auto local = rig_->dir.path() / "local";
    writeFile(local / "big.mp4", pattern(300u << 20, 23));
    bool killed = false;
    std::unique_ptr<console::TMaterialDepotManagerForm> f;
    f = form([&](const console::RDepotDelivery& d) {
        if (d.State_n32 == 1 && !killed) {
            const auto pid = serverPid();
            ASSERT_TRUE(pid);
            killed = platform::endProcess(*pid, 0ms);
        }
    });
    f->ShowFolder(local);
    f->LocalList(0)->SetChecked(0, true);
    f->AddToDepot();
    ASSERT_EQ(f->DepotList(0)->Count(), 1);
    ASSERT_TRUE(rig_->until([&] { return killed && f->DepotList(0)->Count() == 0; }, 90s));
    EXPECT_EQ(f->Progress(0)->maximum(), 0);
    EXPECT_EQ(f->Progress(0)->value(), 0);
    EXPECT_FALSE(fs::exists(hostDepot("Video") / "big.mp4"));
}

}  // namespace
