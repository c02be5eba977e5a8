// Start to first page of docplayer on a test wall: cold (empty conversion
// cache, fresh engine profile) and cached, against converting the same
// document with soffice --convert-to pdf and drawing its first page with
// pdftoppm -f 1 -l 1.
//
//   docplayer_bench [--runs N] [document]
//
// Without a document it writes a three-page text of its own. Needs the test
// support (a test wall, a private network for the host's names and port).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QObject>

#include "common/net/udp_server.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The play window's size, which also fixes the probed pixel. docplayerRun() spells the same
// 640,480 as text in its command line, so both have to change together.
constexpr int kWidth = 640, kHeight = 480;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

fs::path writeDocument(const fs::path& dir) {
    // Style P1 breaks the page before its paragraph, so three paragraphs give three pages. The
    // stream is a temporary that closes at the end of its statement, so the file is complete when
    // the path is returned.
    const auto file = dir / "bench.fodt";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles><style:style style:name="P1" style:family="paragraph"><style:paragraph-properties fo:break-before="page"/></style:style></office:automatic-styles>
<office:body><office:text><text:p>Page one</text:p><text:p text:style-name="P1">Page two</text:p><text:p text:style-name="P1">Page three</text:p></office:text></office:body></office:document>
)";
    return file;
}

// Seconds until docplayer's first page reaches the play window; nullopt on failure.
std::optional<double> docplayerRun(const fs::path& hostDir, const fs::path& document, testsupport::XCanvas& canvas) {
    // The player refuses a cover window of 0, so a small real one is made. It lies at y 500, below
    // the 480 high play window, clear of the probed pixel.
    const uint64_t play = canvas.showWindow({0, 0, kWidth, kHeight});
    const uint64_t cover = canvas.showWindow({0, 500, 8, 8});
    // ProcessCommandLine() reads this as caption, viewer 42, two windows, file, kind 1 (text
    // document), read-only 0, user data 1, manual 0, rectangle, RegKind 0, language 0 and suite
    // flag Y. A ';' in the document's path would shift the later fields.
    const std::string line = ";qvrOffice_1;42;" + std::to_string(play) + ";" + std::to_string(cover) + ";" +
                             document.string() + ";1;0;1;0;0,0,640,480;0;0;Y;";
    // Taken before the spawn, so process start and the wait for the start-up mutex count too.
    const auto started = Clock::now();
    const auto child = platform::spawnProcess(hostDir / "Bin/HApp/docplayer", {line});
    if (!child) return std::nullopt;
    const bool drawn = testsupport::waitFor([&] {
        const auto px = canvas.readWindow(play, kWidth, kHeight);
        // Row 240, column 320 is index 240 * 640 + 320 = 153920. Any non-zero value there counts
        // as the page; an empty read means not drawn yet.
        return !px.empty() && px[size_t(kHeight / 2) * kWidth + kWidth / 2] != 0;
    }, 180s);
    // Read before the player is ended, or its shutdown would be added to the result.
    const double seconds = secondsSince(started);
    // The player goes before the windows: its form is a child of the play window, and X destroys
    // children with their parent.
    platform::endProcess(child.pid, 3s);
    canvas.destroyWindow(play);
    canvas.destroyWindow(cover);
    return drawn ? std::optional(seconds) : std::nullopt;
}

std::optional<double> baselineRun(const fs::path& document, const fs::path& dir, const fs::path& profile) {
    const auto started = Clock::now();
    // The engine gets the run's own empty profile, so the baseline pays for building one just as a
    // cold docplayer run does.
    const auto convert = platform::spawnProcess(
        "soffice", {"--headless", "--norestore", "-env:UserInstallation=file://" + profile.string(), "--convert-to",
                    "pdf", "--outdir", dir.string(), document.string()});
    if (!convert || platform::waitForChildExit(convert.pid, 180s) != 0) return std::nullopt;
    const auto pdf = dir / (document.stem().string() + ".pdf");
    const auto draw = platform::spawnProcess(
        "pdftoppm", {"-f", "1", "-l", "1", "-png", "-scale-to-x", std::to_string(kWidth), "-scale-to-y", "-1",
                     pdf.string(), (dir / "first").string()});
    if (!draw || platform::waitForChildExit(draw.pid, 60s) != 0) return std::nullopt;
    return secondsSince(started);
}

void print(const char* what, const std::vector<double>& runs) {
    if (runs.empty()) {
        std::printf("%-34s failed\n", what);
        return;
    }
    double sum = 0, best = runs[0];
    // The list holds successful runs alone, so mean and best leave failures out and the count
    // shows how many went in. Runs of 2, 3 and 4 s print mean 3.00 and best 2.00.
    for (double r : runs) sum += r, best = std::min(best, r);
    std::printf("%-34s mean %6.2f s  best %6.2f s  (%zu runs)\n", what, sum / runs.size(), best, runs.size());
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    fs::path document;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else document = a;
    }
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) {
        std::fprintf(stderr, "no private network: %s\n", why.c_str());
        return 1;
    }
    testsupport::TestWall wall(1, 1, 1280, 720);
    if (!wall.started()) {
        std::fprintf(stderr, "no test wall: %s\n", wall.failure().c_str());
        return 1;
    }
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    testsupport::ScratchDir scratch;
    if (document.empty()) document = writeDocument(scratch.path());
    // The host as docplayer looks for it.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt reads the platform name when the application object is made: this process stays
    // offscreen, while players spawned later inherit xcb, without which docplayer neither embeds
    // nor fits its form.
    testsupport::guiApp();
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QObject target;
    auto mutex = platform::NamedMutex::claim("KWX_Qalvorend");
    auto window = platform::WindowPresence::claim("KWX_QDMX", &target);
    TServerSocket_UDP port;
    port.SetPort_u16p(36963);
    if (!mutex || !window || !port.Open(false, "127.0.0.1")) {
        std::fprintf(stderr, "the host's names or port are taken\n");
        return 1;
    }
    testsupport::XCanvas canvas(wall.display());
    std::vector<double> cold, cached, baseline;
    for (int r = 0; r < runs; ++r) {
        // A new host folder per round makes the first player run cold. Cache and engine profile
        // lie under that folder, so the second run finds what the first one left; the order of the
        // two matters.
        testsupport::ScratchDir host;
        fs::create_directories(host.path() / "Bin/HApp");
        fs::copy_file(DOCPLAYER, host.path() / "Bin/HApp/docplayer");
        if (auto s = docplayerRun(host.path(), document, canvas)) cold.push_back(*s);
        if (auto s = docplayerRun(host.path(), document, canvas)) cached.push_back(*s);
        testsupport::ScratchDir out;
        if (auto s = baselineRun(document, out.path(), out.path() / "profile")) baseline.push_back(*s);
    }
    std::printf("start to first page of %s in %dx%d\n", document.filename().c_str(), kWidth, kHeight);
    print("docplayer, cold cache", cold);
    print("docplayer, cached", cached);
    print("soffice --convert-to pdf + pdftoppm", baseline);
    return 0;
}
