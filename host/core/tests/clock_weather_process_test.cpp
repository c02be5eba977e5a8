// The LED clock's and the weather panel's proxies in the real host program,
// with stand-ins for the two programs (desk_helper_standin.cpp) and the test
// itself logged in as the control server on 12421, sending the consoles'
// commands as the control server forwards them.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "common/net/udp_server.h"
#include "host/contents/led_clocker.h"
#include "host/contents/weather_shower.h"
#include "host/core/tests/host_process_rig.h"
#include "platform/files.h"
#include "platform/presence.h"
#include "platform/text.h"
#include "testsupport/player_endings.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint64_t kLoginId = 77;
// Four UTF-16 units. Its first two alone form the partial name that the city case expects to be
// refused.
const std::u16string kTwice = u"锡林浩特";

// A file that does not exist yet gives an empty list, because the first getline fails. Callers can
// therefore poll for a line count before the program has written anything.
std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class ClockWeatherProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        // A skip raised in the base SetUp returns from that function only, so it has to be asked
        // for here before files are copied and a host is started.
        if (IsSkipped()) return;
        for (const char* name : {"digitalclock", "weatherpanel"})
            fs::copy_file(DESK_HELPER_STANDIN, helper(name), fs::copy_options::overwrite_existing);
        socket_.SetPort_u16p(contents::kControlServerPort);
        // Bound before the host starts, so the replies to the first login already have a socket to
        // arrive at.
        ASSERT_TRUE(socket_.Open(false, "127.0.0.1"));
        startLoggedIn();
    }
    void startLoggedIn() {
        startHost();
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 10s));
        // The login's two replies and the clock's and the weather's information
        // follow; the port may open a little after the window.
        ASSERT_TRUE(testsupport::waitFor([&] {
            // The login is sent anew on each turn, since a datagram sent before the host's port is
            // open is simply lost. Seeing the weather status is the proof that a login was taken;
            // datagrams read before it are discarded by statusWhen().
            sendHead(makeHead(kMainSession, 0, kComponentControlServer, kComponentHost, kMessageHeadSize,
                              kVersionServerAndPlayers));
            return statusWhen(contents::TWeatherShower::kStatusSubType, 1s).has_value();
        }, 15s));
    }
    fs::path helper(const std::string& name) const { return tree_.path() / "Bin/HApp" / name; }
    fs::path helperFile(const std::string& name, const char* suffix) const {
        return helper(name).string() + suffix;
    }
    // Creates an empty marker file. The cases write it before the open, so that the program comes
    // up without heartbeats, and remove it to let the same process link.
    void silence(const std::string& name) { std::ofstream(helperFile(name, ".silent")); }

    void sendHead(const RMessageHead_Head& head, const Bytes& body = {}) {
        common::ByteWriter w;
        auto h = head;
        // The size is worked out here from the body, so whatever size the caller's head carries is
        // overwritten. A body cut short on purpose still travels under a head that matches the
        // datagram.
        h.Head_r.Size_u32 = static_cast<uint32_t>(kMessageHeadSize + body.size());
        h.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket_.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size()));
    }
    // A console's command as the control server forwards it: the login id first.
    void console(uint16_t subType, int16_t v16 = 0, int32_t v32 = 0, const Bytes& after = {}) {
        auto head = makeHead(kMainCommand, subType, kComponentMultiConsole, kComponentHost);
        head.Value_n16 = v16;
        head.Value_n32 = v32;
        common::ByteWriter w;
        // The host takes these 8 bytes off before it passes a command on: a point command leaves
        // here with 24 + 8 + 8 = 40 bytes and shows up in the program's log with 32.
        w.u64(kLoginId);
        w.bytes(after);
        sendHead(head, w.take());
    }
    // A counted string takes 4 bytes beside its text, and 2 per UTF-16 unit: a two-character city
    // makes 8 bytes.
    static Bytes city(std::u16string_view text) {
        common::ByteWriter w;
        writeCountedString(w, text);
        return w.take();
    }
    static Bytes point(int32_t x, int32_t y) {
        common::ByteWriter w;
        w.i32(x);
        w.i32(y);
        return w.take();
    }
    // The next status of that sub type relayed to the control server.
    std::optional<Bytes> statusWhen(uint16_t subType, std::chrono::milliseconds timeout) {
        std::optional<Bytes> got;
        testsupport::waitFor([&] {
            Bytes buffer(65536);
            sockaddr_in from{};
            const int32_t n = socket_.ReceiveBuffer(buffer.data(), static_cast<int32_t>(buffer.size()), from, 100);
            // Covers a receive that brought nothing as well as a datagram too short to hold a
            // head.
            if (n < static_cast<int32_t>(kMessageHeadSize)) return false;
            // Trimmed to what arrived, because callers compare size() with the expected length of
            // the status.
            buffer.resize(size_t(n));
            const auto head = RMessageHead_Head::read(buffer);
            if (!head || head->MainType_e8 != kMainQuery || head->SubType_e16 != subType) return false;
            got = std::move(buffer);
            return true;
        }, timeout);
        return got;
    }
    // False also when the .pid file is missing or holds no number yet. A case that waits for the
    // program to end must first have seen it run, or the wait would succeed at once.
    bool helperRuns(const std::string& name) {
        std::ifstream in(helperFile(name, ".pid"));
        int pid = 0;
        return (in >> pid) && platform::isProcessRunning(pid);
    }
    // Matches at the start of a line, which reads: sub type, size, 16-bit value, 32-bit value. A
    // trailing blank in the prefix ends the field, while a bare "100" catches 1000 to 1009. Old
    // lines count too, so a case that needs fresh evidence removes the log first.
    bool logHas(const std::string& name, const std::string& prefix, std::chrono::milliseconds timeout) {
        return testsupport::waitFor([&] {
            for (const auto& l : linesOf(helperFile(name, ".log")))
                if (l.rfind(prefix, 0) == 0) return true;
            return false;
        }, timeout);
    }
    // The helper's heartbeat has reached the host: a command now arrives.
    bool linked(const std::string& name, uint16_t probe) {
        return testsupport::waitFor([&] {
            // Sent again on every turn, because the host drops commands until the heartbeat has
            // come. The program may thus log the probe several times, and cases should not count
            // those lines.
            console(probe, 200);
            return logHas(name, std::to_string(probe) + " ", 300ms);
        }, 10s);
    }
    contents::RClockerInfo clockFile() const {
        auto read = platform::readFile(tree_.path() / "System/Clocker/ck.ifm", 64);
        std::array<uint8_t, contents::RClockerInfo::kSize> b{};
        // Copies no more than a record's size; if fewer bytes were read, the rest of the array
        // stays zero, so the parser is still given a full record.
        std::copy_n(read.bytes.begin(), std::min(read.bytes.size(), b.size()), b.begin());
        return contents::RClockerInfo::read(b);
    }
    contents::RWeatherShowerInfo weatherFile() const {
        auto read = platform::readFile(tree_.path() / "System/WShower/WS.ifm", 256);
        std::array<uint8_t, contents::RWeatherShowerInfo::kSize> b{};
        std::copy_n(read.bytes.begin(), std::min(read.bytes.size(), b.size()), b.begin());
        return contents::RWeatherShowerInfo::read(b);
    }

    // Stays open while a case kills and restarts the host, so startLoggedIn() can log in again
    // from the same port.
    TServerSocket_UDP socket_;
};

// The expected command line is built from the host's own answer to query 471, so the case holds on
// whatever desktop it runs.
TEST_F(ClockWeatherProcess, FirstStartPassesTheDefaultsAndTheWallLimit) {
    console(1001);
    ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("digitalclock", ".args")).size() == 1; }, 10s));
    const auto line = linesOf(helperFile("digitalclock", ".args"))[0];
    // The limit as the host answers it (471): L, T, R, B.
    sendHead(makeHead(kMainQuery, 471, kComponentControlServer, kComponentHost, kMessageHeadSize,
                      kVersionServerAndPlayers));
    std::optional<Bytes> answer = statusWhen(471, 5s);
    ASSERT_TRUE(answer);
    common::ByteReader r(std::span<const uint8_t>(*answer).subspan(kMessageHeadSize));
    // Declarators are initialised from left to right, so the four reads take the fields in wire
    // order. As arguments of one call their order would not be fixed.
    const int32_t l = r.i32(), t = r.i32(), rr = r.i32(), b = r.i32();
    // The first field is empty for the clock; the weather panel has its city there.
    EXPECT_EQ(line, ";120;2147483646,2147483646;" + std::to_string(l) + "," + std::to_string(t) + "," +
                        std::to_string(rr) + "," + std::to_string(b) + ";");
    EXPECT_TRUE(testsupport::waitFor([&] { return clockFile().Opened_b8; }, 5s));
    // A second open while it runs starts nothing.
    console(1001);
    // The probe goes out after the second open on the same socket. Once it has arrived the host
    // has had that open too, so the count below is not taken too early.
    ASSERT_TRUE(linked("digitalclock", 1004));
    EXPECT_EQ(linesOf(helperFile("digitalclock", ".args")).size(), 1u);
}

TEST_F(ClockWeatherProcess, CommandsWaitForTheHeartbeat) {
    silence("digitalclock");
    console(1001);
    // With the process known to run, the missing commands below are due to the missing heartbeat
    // and not to a program that had not started.
    ASSERT_TRUE(testsupport::waitFor([&] { return helperRuns("digitalclock"); }, 10s));
    console(1005, 0, 0, point(40, 50));
    console(1004, 90);
    // Nothing reaches the program, nothing is stored.
    EXPECT_FALSE(logHas("digitalclock", "100", 700ms));
    EXPECT_EQ(clockFile().Position_r.X, contents::kPositionNotSet);

    fs::remove(helperFile("digitalclock", ".silent"));
    ASSERT_TRUE(linked("digitalclock", 1004));
    // The same point once more: the first one was dropped, not kept for later delivery.
    console(1005, 0, 0, point(40, 50));
    EXPECT_TRUE(logHas("digitalclock", "1005 32 ", 5s));
    // 0x00ff8000 is 16744448 in decimal, the fourth field of the log line; the third is the 16-bit
    // value, left at 0.
    console(1003, 0, 0x00ff8000);
    EXPECT_TRUE(logHas("digitalclock", "1003 24 0 16744448", 5s));
    console(1002, 3);
    EXPECT_TRUE(logHas("digitalclock", "1002 24 3 ", 5s));
    // A position command cut short is dropped whole.
    console(1005, 0, 0, {1, 2, 3});
    EXPECT_FALSE(logHas("digitalclock", "1005 32 0 0\n", 300ms));
}

TEST_F(ClockWeatherProcess, ACloseBeforeTheHeartbeatEndsTheProgramAndTellsTheConsoles) {
    silence("digitalclock");
    console(1001);
    ASSERT_TRUE(testsupport::waitFor([&] { return helperRuns("digitalclock"); }, 10s));
    // Empties the socket of statuses from the login and the open, until 100 ms pass without one.
    // Otherwise an older status could be taken for the answer to the close.
    while (statusWhen(contents::TLEDClocker::kStatusSubType, 100ms)) {}
    console(1000);
    const auto status = statusWhen(contents::TLEDClocker::kStatusSubType, 5s);
    ASSERT_TRUE(status);
    // Fatal, because the next check indexes byte 24, the first one after the head.
    ASSERT_EQ(status->size(), contents::TLEDClocker::kStatusSize);
    EXPECT_EQ((*status)[24], 0) << "reported closed";
    EXPECT_TRUE(testsupport::waitFor([&] { return !helperRuns("digitalclock"); }, 5s));
    EXPECT_FALSE(clockFile().Opened_b8);
}

TEST_F(ClockWeatherProcess, WeatherCitiesAsTheListAllows) {
    // Only a listed city opens the panel.
    console(1051, 0, 0, city(std::u16string(70, u'城')));
    // The semicolon also separates the fields of the program's command line.
    console(1051, 0, 0, city(u"a;b;c"));
    EXPECT_FALSE(testsupport::waitFor([&] { return !linesOf(helperFile("weatherpanel", ".args")).empty(); }, 1s));
    console(1051, 0, 0, city(u"北京"));
    ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("weatherpanel", ".args")).size() == 1; }, 10s));
    const auto line = linesOf(helperFile("weatherpanel", ".args"))[0];
    // Compares the front only; the wall limit that follows is checked in full in the clock's first
    // case.
    EXPECT_EQ(line.rfind(";北京;120;2147483646,2147483646;", 0), 0u) << line;
    // The host saves right after the start; the program may have written its line before.
    EXPECT_TRUE(testsupport::waitFor([&] { return weatherFile().City_ac16 == u"北京"; }, 5s));
    // The panel must be linked first, or the refusals below would pass merely because no heartbeat
    // had come.
    ASSERT_TRUE(linked("weatherpanel", 1054));

    console(1052, 0, 0, city(u"北京"));                  // the stored city
    console(1052, 0, 0, city(u"Atlantis"));              // not in the list
    console(1052, 0, 0, city(u"锡林"));                  // a part of a listed name
    EXPECT_FALSE(logHas("weatherpanel", "1052", 700ms));
    console(1052, 0, 0, city(kTwice));
    // 28 is the head's 24 bytes plus the string's 4 beside its text; four characters add 8, so the
    // log shows 36.
    EXPECT_TRUE(logHas("weatherpanel", "1052 " + std::to_string(28 + 2 * kTwice.size()) + " ", 5s));
    EXPECT_TRUE(testsupport::waitFor([&] { return weatherFile().City_ac16 == kTwice; }, 5s));
}

// No panel is started here: the test sends the status itself, with the weather panel as the sender
// in the head.
TEST_F(ClockWeatherProcess, AWeatherStatusIsStoredAndRelayedUnlessItsCityOverruns) {
    auto status = [](std::u16string_view c, int cut) {
        auto head = makeHead(kMainQuery, 330, kComponentWeatherPanel, kComponentHost);
        common::ByteWriter w;
        w.u8(1);
        w.u8(77);
        w.i32(300);
        w.i32(400);
        writeCountedString(w, c);
        auto body = w.take();
        // Cut after the string was written, so its count still promises the full text. For a
        // two-character city the body shrinks from 18 to 16 bytes, and sendHead() gives the
        // datagram a matching size of 40; the string alone overruns.
        body.resize(body.size() - size_t(cut));
        return std::pair{head, body};
    };
    while (statusWhen(330, 100ms)) {}
    const auto [h1, cutBody] = status(u"深圳", 2);  // the NUL and the length run past the datagram
    sendHead(h1, cutBody);
    EXPECT_FALSE(statusWhen(330, 700ms)) << "a cut status is not relayed";
    const auto [h2, body] = status(u"深圳", 0);
    sendHead(h2, body);
    const auto relayed = statusWhen(330, 5s);
    ASSERT_TRUE(relayed);
    // 24 bytes of head, 10 of fixed fields, 4 beside the text and 4 for two characters: 42.
    EXPECT_EQ(relayed->size(), 38u + 4u);
    const auto head = RMessageHead_Head::read(*relayed);
    EXPECT_EQ(head->Sender_e16, kComponentHost);
    // The relayed head names the host as sender and the sub-controller as receiver, although the
    // datagram arrives at the control server's port.
    EXPECT_EQ(head->Recevier_e16, kComponentSubController);
    EXPECT_TRUE(testsupport::waitFor([&] { return weatherFile().City_ac16 == u"深圳"; }, 5s));
    EXPECT_EQ(weatherFile().AlphaBlend_u8, 77);
    EXPECT_EQ(weatherFile().Position_r.Y, 400);
}

// A panel that reports a city off the list (as one told so directly would)
// changes the rest of the stored state but not the city: the next start
// opens the panel again with the city it had.
TEST_F(ClockWeatherProcess, AReportedCityOffTheListIsNotStoredAndThePanelComesBack) {
    console(1051, 0, 0, city(u"深圳"));
    ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("weatherpanel", ".args")).size() == 1; }, 10s));
    ASSERT_TRUE(linked("weatherpanel", 1054));
    // City and open flag must both be on disk before the kill, since the restarted host has
    // nothing else to reopen the panel from.
    ASSERT_TRUE(testsupport::waitFor([&] { return weatherFile().City_ac16 == u"深圳" && weatherFile().Opened_b8; }, 5s));
    while (statusWhen(330, 100ms)) {}
    auto head = makeHead(kMainQuery, 330, kComponentWeatherPanel, kComponentHost);
    common::ByteWriter w;
    w.u8(1);
    w.u8(90);
    w.i32(300);
    w.i32(400);
    writeCountedString(w, u"a;b;c");
    sendHead(head, w.take());
    ASSERT_TRUE(statusWhen(330, 5s)) << "the status is still taken and relayed";
    // The new 90 shows that the report has been stored. Checking the city before that would pass
    // on the old file.
    ASSERT_TRUE(testsupport::waitFor([&] { return weatherFile().AlphaBlend_u8 == 90; }, 5s));
    EXPECT_EQ(weatherFile().City_ac16, u"深圳");

    const int host = started_.back();
    // SIGKILL cannot be caught, so the host gets no chance to save on its way out; the next start
    // depends on what was stored before.
    ASSERT_EQ(::kill(host, SIGKILL), 0);
    platform::waitForChildExit(host, 5s);
    EXPECT_TRUE(testsupport::waitFor([&] { return !helperRuns("weatherpanel"); }, 5s));
    startLoggedIn();
    ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("weatherpanel", ".args")).size() == 2; }, 15s))
        << "the panel did not come back";
    // The second line mixes both sources: the city from the open, 90 and 300,400 from the report.
    EXPECT_EQ(linesOf(helperFile("weatherpanel", ".args"))[1].rfind(";深圳;90;300,400;", 0), 0u);
}

TEST_F(ClockWeatherProcess, AKilledHostReopensTheClockItShowed) {
    console(1001);
    ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("digitalclock", ".args")).size() == 1; }, 10s));
    ASSERT_TRUE(linked("digitalclock", 1004));
    const int host = started_.back();
    ASSERT_EQ(::kill(host, SIGKILL), 0);
    platform::waitForChildExit(host, 5s);
    // The old clock ends with its host, as the real one does.
    EXPECT_TRUE(testsupport::waitFor([&] { return !helperRuns("digitalclock"); }, 5s));
    startLoggedIn();
    EXPECT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("digitalclock", ".args")).size() == 2; }, 15s));
    // The panel's .args file was not written in this case, which linesOf() reports as no lines.
    EXPECT_EQ(linesOf(helperFile("weatherpanel", ".args")).size(), 0u) << "the weather was not shown";
}

// A clock or weather panel that is killed, ends by itself or stops answering
// while it shows comes back with the same command line and is steered again,
// for each of the host's bounded tries; then it is given up on.
struct HelperRow {
    std::string name;
    const char* program;
    uint16_t open, probe;
    bool city;  // the open names a city
    testsupport::PlayerEnding ending;
};

// The base fixture already derives from the test class, so the parameter comes in through
// WithParamInterface, which adds GetParam() without a second test base.
class ClockWeatherEndings : public ClockWeatherProcess, public ::testing::WithParamInterface<HelperRow> {
protected:
    int pidOf(const std::string& name) {
        std::ifstream in(helperFile(name, ".pid"));
        int pid = 0;
        return (in >> pid) ? pid : 0;
    }
};

// Four rounds are the first start and three restarts. In each the program is seen running, proven
// steerable and then ended in the row's way, and at the end no fifth start may follow.
TEST_P(ClockWeatherEndings, ComeBackWithTheSameLineWithinTheirTries) {
    const HelperRow& row = GetParam();
    const std::string name = row.program;
    console(row.open, 0, 0, row.city ? city(u"北京") : Bytes{});
    std::vector<int> pids;
    for (size_t start = 1; start <= 4; ++start) {
        ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile(name, ".args")).size() == start; }, 40s))
            << "start " << start << " did not come";
        int pid = 0;
        ASSERT_TRUE(testsupport::waitFor([&] {
            pid = pidOf(name);
            // The .pid file may still hold the previous process for a moment, so a number from an
            // earlier round is not accepted.
            return pid > 0 && std::find(pids.begin(), pids.end(), pid) == pids.end() && platform::isProcessRunning(pid);
        }, 30s));
        pids.push_back(pid);
        // Without this, a probe logged by an earlier start would satisfy linked() for the new one.
        fs::remove(helperFile(name, ".log"));
        ASSERT_TRUE(linked(name, row.probe)) << "start " << start << " is not steered";
        // The braces keep the if/else inside the ASSERT macro from pairing with this if.
        if (row.ending == testsupport::PlayerEnding::Killed) { ASSERT_EQ(::kill(pid, SIGKILL), 0); }
        if (row.ending == testsupport::PlayerEnding::StopsAnswering) { ASSERT_EQ(::kill(pid, SIGSTOP), 0); }
        if (row.ending == testsupport::PlayerEnding::EndsByItself) testsupport::askToEnd(helper(name).parent_path(), pid);
        // A stopped one is ended by the host once its heartbeats are overdue.
        ASSERT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(pid); }, 60s)) << "start " << start;
    }
    const auto lines = linesOf(helperFile(name, ".args"));
    // The probes sent 200 to the program in every round, and the lines must be equal all the same.
    for (const auto& l : lines) EXPECT_EQ(l, lines.front()) << "a restart with another line";
    // The longest pause and then some: no fifth start.
    testsupport::waitFor([] { return false; }, 6s);
    EXPECT_EQ(linesOf(helperFile(name, ".args")).size(), 4u) << "more starts than the host's tries";
}

// Two programs times three endings. The weather rows set the city flag, because their open is
// refused without a listed city.
INSTANTIATE_TEST_SUITE_P(
    Helpers, ClockWeatherEndings,
    ::testing::Values(HelperRow{"ClockKilled", "digitalclock", 1001, 1004, false, testsupport::PlayerEnding::Killed},
                      HelperRow{"ClockEndsByItself", "digitalclock", 1001, 1004, false,
                                testsupport::PlayerEnding::EndsByItself},
                      HelperRow{"ClockStopsAnswering", "digitalclock", 1001, 1004, false,
                                testsupport::PlayerEnding::StopsAnswering},
                      HelperRow{"WeatherKilled", "weatherpanel", 1051, 1054, true, testsupport::PlayerEnding::Killed},
                      HelperRow{"WeatherEndsByItself", "weatherpanel", 1051, 1054, true,
                                testsupport::PlayerEnding::EndsByItself},
                      HelperRow{"WeatherStopsAnswering", "weatherpanel", 1051, 1054, true,
                                testsupport::PlayerEnding::StopsAnswering}),
    testsupport::RowName{});

// Past its tries the clock is given up on; a console's next open starts it
// anew at once (it used to do nothing until a close was sent).
TEST_F(ClockWeatherProcess, AClockGivenUpOnOpensAgainOnTheNextOpen) {
    console(1001);
    ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("digitalclock", ".args")).size() == 1; }, 10s));
    const auto pidOf = [&] {
        std::ifstream in(helperFile("digitalclock", ".pid"));
        int pid = 0;
        return (in >> pid) ? pid : 0;
    };
    for (size_t starts = 1; starts <= 4; ++starts) {
        ASSERT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("digitalclock", ".args")).size() == starts; }, 20s));
        int pid = 0;
        // No comparison with earlier numbers is needed: the previous process was seen gone at the
        // end of the last round, so a running one is new.
        ASSERT_TRUE(testsupport::waitFor([&] { return (pid = pidOf()) > 0 && platform::isProcessRunning(pid); }, 5s));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(pid); }, 5s));
    }
    // Three restarts and no fourth.
    testsupport::waitFor([] { return false; }, 6s);
    EXPECT_EQ(linesOf(helperFile("digitalclock", ".args")).size(), 4u);
    console(1001);
    EXPECT_TRUE(testsupport::waitFor([&] { return linesOf(helperFile("digitalclock", ".args")).size() == 5; }, 10s));
    // No probe was sent earlier in this case, so a logged one can only come from the fifth start.
    EXPECT_TRUE(linked("digitalclock", 1004));
}

}  // namespace
