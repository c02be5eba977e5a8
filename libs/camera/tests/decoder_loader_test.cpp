// The loader of a copy of libcamvideo.so in a scratch folder, with the list
// file and stub plug-ins beside it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "libs/camera/include/camdecode.h"
#include "libs/camera/video/decoder_loader.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

uint32_t card(const char* text) { return CAM_FOURCC(text[0], text[1], text[2], text[3]); }

struct CodeCase {
    const char* id;
    const char* code;
};

TEST(DecoderCardCode, FromTheFirstFourCharactersOrNone) {
    const CodeCase cases[] = {{"", "NONE"}, {"A", "NONE"}, {"AB1", "NONE"}, {"ABCD", "ABCD"}, {"H2645", "H264"}};
    for (const auto& c : cases) EXPECT_EQ(camvideo::cardCode(c.id), card(c.code)) << c.id;
    EXPECT_EQ(camvideo::cardText(card("HEVC")), "HEVC");
}

size_t threadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

class DecoderLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(CAMVIDEO_LIBRARY, dir_.path() / "libcamvideo.so");
        fs::copy_file(CAMSTUB_HW, dir_.path() / "libstub_hw.so");
        fs::copy_file(CAMSTUB_NOHW, dir_.path() / "libstub_nohw.so");
        ASSERT_EQ(::setenv("CAMSTUB_LOG", (dir_.path() / "events.txt").c_str(), 1), 0);
    }
    void writeList(const std::string& lists) {
        std::ofstream(dir_.path() / "KQDecode.xml") << "<?xml version=\"1.0\"?>\n<Root>" << lists << "</Root>\n";
    }
    void open() {
        handle_ = ::dlopen((dir_.path() / "libcamvideo.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << ::dlerror();
        get_ = reinterpret_cast<decltype(get_)>(::dlsym(handle_, "GetDecodeVideoFactory"));
        scan_ = reinterpret_cast<decltype(scan_)>(::dlsym(handle_, "ScanHardDecodeFactory"));
        destroy_ = reinterpret_cast<decltype(destroy_)>(::dlsym(handle_, "DestroyFactory"));
        ASSERT_TRUE(get_ && scan_ && destroy_);
    }
    VideoFactory* soft(const char* code) {
        const uint32_t c = card(code);
        return get_(&c, 1);
    }
    // The file of the library a factory came from.
    static fs::path origin(const VideoFactory* f) {
        Dl_info info{};
        if (!f || !::dladdr(f->ops, &info)) return {};
        return fs::canonical(info.dli_fname);
    }
    std::string events() {
        std::ifstream in(dir_.path() / "events.txt");
        return {std::istreambuf_iterator<char>(in), {}};
    }
    size_t eventCount(const std::string& line) {
        const std::string all = events();
        size_t n = 0;
        for (size_t at = all.find(line + "\n"); at != std::string::npos; at = all.find(line + "\n", at + 1)) ++n;
        return n;
    }

    testsupport::ScratchDir dir_;
    void* handle_ = nullptr;
    VideoFactory* (*get_)(const uint32_t*, int32_t) = nullptr;
    int32_t (*scan_)(uint32_t*) = nullptr;
    void (*destroy_)(const uint32_t*, int32_t) = nullptr;
};

TEST_F(DecoderLoaderTest, ThreeCharacterIdIsTheCardNone) {
    writeList(R"(<Soft><DecodeSdk ID="AB1" FileName="libstub_hw.so"/></Soft>)");
    open();
    EXPECT_EQ(origin(soft("NONE")), fs::canonical(dir_.path() / "libstub_hw.so"));
    EXPECT_EQ(soft("AB1 "), nullptr);
}

TEST_F(DecoderLoaderTest, MissingPathPlusFileNameLoadsFileNameFromTheLibrarysFolder) {
    fs::create_directory(dir_.path() / "sub");
    fs::copy_file(CAMSTUB_NOHW, dir_.path() / "sub" / "libstub_nohw.so");
    fs::remove(dir_.path() / "libstub_nohw.so");
    writeList(R"(<Soft><DecodeSdk ID="H264" Path="missing/" FileName="libstub_hw.so"/>)"
              R"(<DecodeSdk ID="HEVC" Path="sub\" FileName="libstub_nohw.so"/></Soft>)");
    open();
    EXPECT_EQ(origin(soft("H264")), fs::canonical(dir_.path() / "libstub_hw.so"));
    EXPECT_EQ(origin(soft("HEVC")), fs::canonical(dir_.path() / "sub" / "libstub_nohw.so"));
}

TEST_F(DecoderLoaderTest, PlugInWhoseHardwareFailsIsSkippedByEveryLaterScan) {
    writeList(R"(<Hard><DecodeSdk ID="NOHW" FileName="libstub_nohw.so"/>)"
              R"(<DecodeSdk ID="GOOD" FileName="libstub_hw.so"/></Hard>)");
    open();
    for (int scan = 0; scan < 3; ++scan) {
        uint32_t found = 0;
        EXPECT_EQ(scan_(&found), 1);
        EXPECT_EQ(found, card("GOOD"));
    }
    EXPECT_EQ(eventCount("init nohw"), 1u) << events();
    EXPECT_EQ(eventCount("destroy nohw"), 1u) << events();
    EXPECT_EQ(eventCount("init hw"), 3u) << events();
    EXPECT_EQ(eventCount("create hw"), 1u) << events();
}

TEST_F(DecoderLoaderTest, NoWorkingHardwareGivesZero) {
    writeList(R"(<Hard><DecodeSdk ID="NOHW" FileName="libstub_nohw.so"/>)"
              R"(<DecodeSdk ID="GONE" FileName="libabsent.so"/></Hard>)");
    open();
    uint32_t found = 0;
    EXPECT_EQ(scan_(&found), 0);
    EXPECT_EQ(scan_(&found), 0);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(eventCount("init nohw"), 1u) << events();
}

TEST_F(DecoderLoaderTest, UnknownCodeGivesNullAndKeepsTheList) {
    writeList(R"(<Soft><DecodeSdk ID="H264" FileName="libstub_hw.so"/></Soft>)");
    open();
    EXPECT_EQ(soft("ZZZZ"), nullptr);
    fs::remove(dir_.path() / "KQDecode.xml");  // only the list in memory is left
    EXPECT_NE(soft("H264"), nullptr);
}

TEST_F(DecoderLoaderTest, MissingOrBrokenListIsTriedAgainNextTime) {
    open();
    EXPECT_EQ(soft("H264"), nullptr);
    std::ofstream(dir_.path() / "KQDecode.xml") << "<Root><Soft><DecodeSdk";
    EXPECT_EQ(soft("H264"), nullptr);
    writeList(R"(<Hard/>)");
    EXPECT_EQ(soft("H264"), nullptr);  // no software list
    writeList(R"(<Soft><DecodeSdk ID="H264" FileName="libstub_hw.so"/></Soft>)");
    EXPECT_NE(soft("H264"), nullptr);
}

TEST_F(DecoderLoaderTest, DestroyFactoryUnloadsHardwareOnlyAndLeavesNoThreadOrFolderChange) {
    writeList(R"(<Soft><DecodeSdk ID="H264" FileName="libstub_nohw.so"/></Soft>)"
              R"(<Hard><DecodeSdk ID="GOOD" FileName="libstub_hw.so"/></Hard>)");
    const fs::path cwd = fs::current_path();
    const size_t threads = threadCount();
    open();
    VideoFactory* software = soft("H264");
    ASSERT_NE(software, nullptr);
    uint32_t found = 0;
    ASSERT_EQ(scan_(&found), 1);

    destroy_(&found, 0);  // neither bit: nothing
    EXPECT_EQ(eventCount("destroy hw"), 0u);
    destroy_(&found, 2);
    EXPECT_EQ(eventCount("destroy hw"), 1u) << events();
    EXPECT_EQ(eventCount("destroy nohw"), 0u) << events();
    // The software factory is still there and works.
    EXPECT_NE(software->ops->CreateDecodeVideo(software, -1), nullptr);
    EXPECT_EQ(soft("H264"), software);

    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_EQ(threadCount(), threads);
    // Nothing ends the process afterwards.
    std::this_thread::sleep_for(5500ms);
    // The hardware list is read again on the next scan.
    EXPECT_EQ(scan_(&found), 1);
    EXPECT_EQ(eventCount("create hw"), 2u) << events();
}

}  // namespace
