// docplayer as the host starts it, headless: the command line's checks, the
// start-up gate, the heartbeat, the stop and the conversion cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include <signal.h>

#include "common/base/arithmetic_function.h"
#include "common/base/bytes.h"
#include "players/office/docplayer/office_converter.h"
#include "players/office/docplayer/tests/docplayer_rig.h"
#include "testsupport/wait.h"

namespace docplayer::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The arguments of a process, NUL-separated as the kernel keeps them.
std::string commandLineOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The engine converting for the docplayer with that pid, once one runs.
std::optional<int> converterOf(int player) {
    const auto engine = TOfficeConverter::engineProgram();
    if (!engine) return std::nullopt;
    for (int p : platform::findProcessesByName(engine->filename().string()))
        if (commandLineOf(p).find("partial-" + std::to_string(player)) != std::string::npos) return p;
    return std::nullopt;
}

// Holds an engine where it is: a fresh profile's first run ends by itself
// within a second and a short document converts in about two, so under load
// an engine left running would end between a test's look and its check.
// Let go, the engine carries on and ends as it would have.
class FrozenEngine {
public:
    explicit FrozenEngine(int pid) : pid_(pid), start_(platform::processStartTime(pid)) {
        frozen_ = start_ && ::kill(pid_, SIGSTOP) == 0;
    }
    ~FrozenEngine() { thaw(); }
    FrozenEngine(const FrozenEngine&) = delete;
    FrozenEngine& operator=(const FrozenEngine&) = delete;
    bool frozen() const { return frozen_; }
    void thaw() {
        if (frozen_ && platform::processStartTime(pid_) == start_) ::kill(pid_, SIGCONT);
        frozen_ = false;
    }

private:
    int pid_;
    std::optional<uint64_t> start_;
    bool frozen_ = false;
};

// Whether a signal that ends a process waits for it: a stopped process keeps
// a SIGTERM pending instead of ending. Others (a child's SIGCHLD) are no sign.
bool endingSignalPending(int pid) {
    constexpr uint64_t kEnding = 1ull << (SIGHUP - 1) | 1ull << (SIGINT - 1) | 1ull << (SIGQUIT - 1) |
                                 1ull << (SIGTERM - 1);
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind("SigPnd:", 0) == 0 || l.rfind("ShdPnd:", 0) == 0)
            if (std::strtoull(l.c_str() + 7, nullptr, 16) & kEnding) return true;
    return false;
}

struct LineRow {
    const char* name;
    std::string line;
    bool ends;  // else it stays, idle
};

TEST_F(DocplayerProcess, CommandLineEndsOrIdlesAsChecked) {
    const auto doc = threePageText();
    const LineRow rows[] = {
        {"viewer 0", line(0, 5, 6, doc, 1), true},
        {"viewer all ones", line(18446744073709551615ull, 5, 6, doc, 1), true},
        {"play window 0", line(42, 0, 6, doc, 1), true},
        {"cover window 0", line(42, 5, 0, doc, 1), true},
        {"no language", line(42, 5, 6, doc, 1, "0;"), true},
        {"no suite", line(42, 5, 6, doc, 1, "0;2052;"), true},
        {"play window 1", line(42, 1, 6, doc, 1), false},
    };
    for (const auto& row : rows) {
        const int pid = start(row.line);
        if (row.ends) {
            EXPECT_EQ(platform::waitForChildExit(pid, 10s), 2) << row.name;
        } else {
            EXPECT_FALSE(platform::waitForChildExit(pid, 1500ms).has_value()) << row.name << " ended";
            EXPECT_FALSE(heartbeat(10ms)) << row.name << " sent a heartbeat";
            platform::endProcess(pid, 3s);
        }
    }
}

TEST_F(DocplayerProcess, HeartbeatNamesTheViewerAnd750EndsIt) {
    const int pid = start(line(42, 5, 6, threePageText(), 1));
    const auto beat = heartbeat(10s);
    ASSERT_TRUE(beat);
    ASSERT_EQ(beat->bytes.size(), 48u);
    const auto h = RMessageHead_Head::read(beat->bytes);
    EXPECT_EQ(h->Sender_e16, kComponentOfficePlayer);
    EXPECT_EQ(h->Recevier_e16, kComponentHost);
    EXPECT_EQ(h->Head_r.Version_u8, 18);
    EXPECT_EQ(h->Head_r.Kind_u8, 1);
    common::ByteReader r(beat->bytes.data() + 24, 24);
    EXPECT_EQ(r.u64(), 42u);
    const uint32_t form = r.u32();
    EXPECT_NE(form, 0u);
    EXPECT_EQ(r.u32(), form);
    EXPECT_EQ(r.u32(), 4321u);
    standIn_->command(beat->from, 750);
    EXPECT_TRUE(platform::waitForChildExit(pid, 5s).has_value());
}

// 750 stops the player: a datagram without the sign, or from another address
// (127.0.0.2 is loopback too, but not this PC's own 127.0.0.1), is dropped.
TEST_F(DocplayerProcess, CommandsNeedTheSignAndThisPCsAddress) {
    const int pid = start(line(42, 5, 6, threePageText(), 1));
    const auto beat = heartbeat(10s);
    ASSERT_TRUE(beat);
    TServerSocket_UDP other;
    other.SetPort_u16p(40123);
    ASSERT_TRUE(other.Open(false, "127.0.0.2"));
    auto quit = makeHead(kMainCommand, 750, kComponentHost, kComponentOfficePlayer).bytes();
    other.SendBuffer(beat->from, quit.data(), int32_t(quit.size()));
    auto unsigned_ = quit;
    unsigned_[0] ^= 0xFF;
    TServerSocket_UDP local;
    local.SetPort_u16p(40124);
    ASSERT_TRUE(local.Open(false, "127.0.0.1"));
    local.SendBuffer(beat->from, unsigned_.data(), int32_t(unsigned_.size()));
    EXPECT_FALSE(platform::waitForChildExit(pid, 1500ms).has_value()) << "a forged stop was obeyed";
    local.SendBuffer(beat->from, quit.data(), int32_t(quit.size()));
    EXPECT_TRUE(platform::waitForChildExit(pid, 5s).has_value());
}

TEST_F(DocplayerProcess, AGoneHostEndsIt) {
    const int pid = start(line(42, 5, 6, threePageText(), 1));
    ASSERT_TRUE(heartbeat(10s));
    standIn_->vanish();
    EXPECT_TRUE(platform::waitForChildExit(pid, 10s).has_value());
}

// Only pids it started: an office program of the test's own is left alone.
TEST_F(DocplayerProcess, StopEndsItsConverterOnly) {
    const auto engine = TOfficeConverter::engineProgram();
    ASSERT_TRUE(engine);
    testsupport::ScratchDir mine;
    // Through the launcher, which starts its engine again after a fresh profile's first run.
    const auto own = platform::spawnProcess("soffice", {"--headless", "--invisible", "--norestore",
                                                      "-env:UserInstallation=file://" + (mine.path() / "p").string()});
    ASSERT_TRUE(own);
    started_.push_back(own.pid);
    // A document no earlier run converted.
    const auto fresh = host_.path() / "fresh.fodt";
    std::ifstream in(threePageText());
    std::ofstream(fresh) << in.rdbuf() << "<!-- " << platform::currentProcessId() << " -->\n";
    const int pid = start(line(42, 5, 6, fresh, 1));
    const auto beat = heartbeat(10s);
    ASSERT_TRUE(beat);
    int converter = 0;
    ASSERT_TRUE(testsupport::waitFor([&] {
        for (int p : platform::findProcessesByName(engine->filename().string()))
            if (commandLineOf(p).find("partial-" + std::to_string(pid)) != std::string::npos) converter = p;
        return converter != 0;
    }, 10s));
    standIn_->command(beat->from, 750);
    ASSERT_TRUE(platform::waitForChildExit(pid, 30s).has_value());
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(converter); }, 30s));
    EXPECT_TRUE(platform::isProcessRunning(own.pid)) << "the test's own office program was ended";
}

// A docplayer that dies mid-conversion leaves its engine; the host's start-up
// ends exactly the recorded engines, never an office program of its own.
TEST_F(DocplayerProcess, ACrashLeavesTheEngineForTheHostToEnd) {
    const auto engine = TOfficeConverter::engineProgram();
    ASSERT_TRUE(engine);
    testsupport::ScratchDir mine;
    const auto own = platform::spawnProcess("soffice", {"--headless", "--invisible", "--norestore",
                                                        "-env:UserInstallation=file://" + (mine.path() / "p").string()});
    ASSERT_TRUE(own);
    started_.push_back(own.pid);
    const auto fresh = host_.path() / "crash.fodt";
    std::ifstream in(threePageText());
    std::ofstream(fresh) << in.rdbuf() << "<!-- crash " << platform::currentProcessId() << " -->\n";
    const int pid = start(line(42, 5, 6, fresh, 1));
    int converter = 0;
    ASSERT_TRUE(testsupport::waitFor([&] { return (converter = converterOf(pid).value_or(0)) != 0; }, 30s));
    FrozenEngine frozen(converter);
    ASSERT_TRUE(frozen.frozen());
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(host_.path() / "System/Office/Engines.ifm"); }, 5s));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(platform::waitForChildExit(pid, 5s).has_value());
    ASSERT_TRUE(platform::isProcessRunning(converter)) << "the engine ended with its player; nothing to show";
    EXPECT_FALSE(endingSignalPending(converter)) << "the player's end was passed on to its engine";
    EXPECT_GE(TArithmeticFunction::TerminateOfficeExe(host_.path() / "System"), 1);
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(converter); }, 5s));
    EXPECT_TRUE(platform::isProcessRunning(own.pid));
}

TEST_F(DocplayerProcess, ACorruptDocumentEndsItAndLeavesNoCacheEntry) {
    const auto corrupt = corruptDocument();
    TOfficeConverter::Settings s;
    s.cacheDir = fixtureDir() / "cache";
    const auto entry = TOfficeConverter(s).cacheEntry(corrupt, "pdf");
    ASSERT_TRUE(entry);
    fs::remove(*entry);
    const int pid = start(line(42, 5, 6, corrupt, 1));
    EXPECT_EQ(platform::waitForChildExit(pid, 60s), 1);
    EXPECT_FALSE(fs::exists(*entry));
    EXPECT_FALSE(fs::exists(fixtureDir() / "cache" / ("partial-" + std::to_string(pid))));
}

// The first holds the gate until its document plays; the second starts then.
TEST_F(DocplayerProcess, ASecondDocplayerWaitsUntilTheFirstPlays) {
    const auto fresh = host_.path() / "slow.fodt";
    std::ifstream in(threePageText());
    std::ofstream(fresh) << in.rdbuf() << "<!-- gate " << platform::currentProcessId() << " -->\n";
    const int first = start(line(41, 5, 6, fresh, 1));
    ASSERT_TRUE(testsupport::waitFor([] { return platform::mutexExists("KWX_Office"); }, 10s));
    const int second = start(line(43, 5, 6, threePageText(), 1));
    // The first cannot play while its engine is held, so no heartbeat of the
    // second may come; one that started at once would beat within a second or two.
    int converter = 0;
    ASSERT_TRUE(testsupport::waitFor([&] { return (converter = converterOf(first).value_or(0)) != 0; }, 30s))
        << "the first never converted";
    FrozenEngine frozen(converter);
    ASSERT_TRUE(frozen.frozen());
    bool secondBeat = false;
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < until) {
        auto beat = heartbeat(100ms);
        if (!beat) continue;
        common::ByteReader r(beat->bytes.data() + 24, 8);
        secondBeat |= r.u64() == 43;
    }
    EXPECT_FALSE(secondBeat) << "the second started while the first converted";
    frozen.thaw();
    EXPECT_TRUE(testsupport::waitFor([&] {
        auto beat = heartbeat(100ms);
        if (!beat) return false;
        common::ByteReader r(beat->bytes.data() + 24, 8);
        return r.u64() == 43;
    }, 60s)) << "the second never started";
    EXPECT_TRUE(platform::isProcessRunning(first));
    EXPECT_TRUE(platform::isProcessRunning(second));
}

TEST_F(DocplayerProcess, ASecondDocplayerWaitsForTheGate) {
    auto held = platform::NamedMutex::claim("KWX_Office");
    ASSERT_TRUE(held);
    ::setenv("DOCPLAYER_GATE_MS", "800", 1);
    const auto started = std::chrono::steady_clock::now();
    const int refused = start(line(42, 5, 6, threePageText(), 1));
    EXPECT_EQ(platform::waitForChildExit(refused, 10s), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 700ms);
    EXPECT_FALSE(heartbeat(10ms)) << "it ran while the gate was held";
    ::setenv("DOCPLAYER_GATE_MS", "10000", 1);
    const int waiting = start(line(43, 5, 6, threePageText(), 1));
    EXPECT_FALSE(platform::waitForChildExit(waiting, 500ms).has_value());
    EXPECT_FALSE(heartbeat(10ms));
    held.reset();
    EXPECT_TRUE(heartbeat(10s)) << "no start once the gate was free";
    ::unsetenv("DOCPLAYER_GATE_MS");
}

}  // namespace
}  // namespace docplayer::testing
