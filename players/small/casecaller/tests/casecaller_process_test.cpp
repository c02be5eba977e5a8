// The case caller as a program: served over real HTTP on 127.0.0.1, linked to
// a stand-in host window that records what it is sent and takes it (its loop
// runs) or hangs (its loop does not), inside a network namespace of the
// test's own.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "common/base/case_call_record.h"
#include "common/config/host_names.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/small/casecaller/tests/case_folder.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace casecaller {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// A fixed number is possible because the network namespace has ports of its own, apart from those
// in use on the machine.
constexpr int kPort = 8090;

// The host's window as the case caller sees it: what it takes is recorded
// when this thread's loop runs.
class FakeHost : public QObject {
public:
    // Takes the host's caption for this object, so that the program finds it as the host's window.
    // False if the claim fails.
    bool claim() {
        presence_ = platform::WindowPresence::claim(kHostWindowCaption, this);
        return presence_.has_value();
    }
    // Gives up the presence while the object lives on, which to the program looks like a host that
    // has ended.
    void leave() { presence_.reset(); }
    std::vector<Bytes> got;
    size_t heartbeats() const {
        return std::count_if(got.begin(), got.end(), [](const Bytes& b) {
            // A record that does not decode is left out of the count but stays in got, where a
            // test can still find it.
            const auto m = decodeCaseCallerMessage(b);
            return m && m->command == ECaseCallerCommand::Heartbeat;
        });
    }

protected:
    // Returning true marks the record as taken. Qt calls this from the thread's event loop, so
    // while the loop stands still nothing is recorded.
    bool event(QEvent* e) override {
        if (auto* c = dynamic_cast<platform::CopyDataEvent*>(e)) {
            got.push_back(c->data());
            return true;
        }
        return QObject::event(e);
    }

private:
    std::optional<platform::WindowPresence> presence_;
};

// Reading may take up to 15 seconds because a case call is answered after the host has taken it.
httplib::Client client() {
    httplib::Client c("127.0.0.1", kPort);
    c.set_connection_timeout(2, 0);
    c.set_read_timeout(15, 0);
    return c;
}

class CaseCallerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // After a skip the test body does not run but TearDown does. pid_ is still 0 then, so
        // there is nothing to end.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::coreApp();
        fs::create_directories(html());
        std::ofstream(html() / "app.js") << "var x = 1;";
        writeCases(cases(), sampleCases());
    }
    void TearDown() override {
        // Ends a program that is meant to outlive its test, so that it does not hold the port for
        // the next one.
        if (pid_ > 0) platform::endProcess(pid_, 5s);
    }
    fs::path html() const { return dir_.path() / "Html"; }
    fs::path cases() const { return dir_.path() / "VPCase"; }
    int start(const std::string& line) {
        // The semicolon line goes in as one single argument, so spaces in a folder's path would
        // not split it.
        const auto r = platform::spawnProcess(CASECALLER, {line});
        EXPECT_TRUE(r);
        pid_ = r.pid;
        return r.pid;
    }
    int start(int64_t handle) {
        // Handle 1 gives "1;8090;", then the two folders, each with a slash at its end and a
        // semicolon to close the field.
        return start(std::to_string(handle) + ";" + std::to_string(kPort) + ";" + html().string() + "/;" +
                     cases().string() + "/;");
    }
    // An answer from the case caller, while this thread's loop runs (the call
    // waits for the stand-in host to take it).
    httplib::Result request(const std::string& target, const char* method = "GET") {
        // The HTTP call blocks, so it runs on a second thread. On this one it would stop the loop
        // that takes the record, and the two would wait for each other. Target and method are
        // copied because the call runs apart from this function's own variables.
        auto answer = std::async(std::launch::async, [target, method = std::string(method)] {
            auto c = client();
            return method == "HEAD" ? c.Head(target.c_str()) : c.Get(target.c_str());
        });
        testsupport::waitDelivering([&] { return answer.wait_for(0s) == std::future_status::ready; }, 30s);
        return answer.get();
    }
    // Polls until the program answers with a list. The call can run on this thread because a list
    // request does not involve the host. The check for the opening brace tells its answer from
    // that of another server on the same port.
    bool serving() {
        return testsupport::waitDelivering([&] {
            const auto r = client().Get("/Command?Case:List=NameList");
            return r && r->status == 200 && r->body.starts_with("{");
        }, 20s);
    }

    testsupport::ScratchDir dir_;
    FakeHost host_;
    int pid_ = 0;
};

TEST_F(CaseCallerProgram, CallReachesTheHostAsItsRecord) {
    ASSERT_TRUE(host_.claim());
    start(1);
    ASSERT_TRUE(serving());
    // Waits for a heartbeat first, which proves that the link to the host works before a call
    // depends on it.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return host_.heartbeats() >= 1; }, 10s));

    const auto done = request("/Command?Case:Call=Morning");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->body, "Done");
    // The size tells the call from the heartbeats around it: 76 bytes against 12. The search comes
    // straight after the answer, without running the loop again, so a hit shows that the record
    // was taken before "Done" was sent.
    const auto call = std::find_if(host_.got.begin(), host_.got.end(), [](const Bytes& b) { return b.size() == 76; });
    ASSERT_NE(call, host_.got.end()) << "the call came back before the host took it";
    EXPECT_EQ((*call)[8], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(call->data() + 12)), "Morning");

    const auto list = request("/Command?Case:List=NameList");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->body, R"({["Morning","Say \"hi\" \\ bye","Night"]})");
}

TEST_F(CaseCallerProgram, HostGoneEndsItAtTheSecondFailedHeartbeat) {
    ASSERT_TRUE(host_.claim());
    const int pid = start(1);
    // The host must have been seen once before it leaves, or the test would show a program that
    // never found its host.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return host_.heartbeats() >= 1; }, 10s));
    host_.leave();
    // A vanished host is a normal end with exit code 0, unlike a bad command line.
    EXPECT_EQ(platform::waitForChildExit(pid, 20s), 0);
}

// A hung host's window is there: its heartbeats fail without ending the
// program at the second, and go through again once the host takes them.
TEST_F(CaseCallerProgram, HungHostIsWaitedFor) {
    ASSERT_TRUE(host_.claim());
    const int pid = start(1);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return host_.heartbeats() >= 1; }, 10s));
    const size_t before = host_.got.size();
    // A plain sleep delivers no events, while waitDelivering would run the loop and take the
    // heartbeats.
    std::this_thread::sleep_for(7s);  // the loop stands still: the host hangs
    EXPECT_TRUE(platform::isProcessRunning(pid));
    EXPECT_EQ(host_.got.size(), before);
    // The count is a total that includes the heartbeats from before the pause.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return host_.heartbeats() >= 3; }, 20s));
    EXPECT_TRUE(platform::isProcessRunning(pid));
}

TEST_F(CaseCallerProgram, HandleZeroSendsNothingAndStays) {
    ASSERT_TRUE(host_.claim());
    const int pid = start(0);
    ASSERT_TRUE(serving());
    const auto done = request("/Command?Case:Call=Morning");
    ASSERT_TRUE(done);
    // The caller is told "Done" although handle 0 means that nothing is sent.
    EXPECT_EQ(done->body, "Done");
    host_.leave();
    // Longer than two heartbeats.
    testsupport::waitDelivering([] { return false; }, 5s);
    // The host was there to receive during the call, so an empty list means no send was made. With
    // a real handle, its leaving would have ended the program.
    EXPECT_TRUE(host_.got.empty());
    EXPECT_TRUE(platform::isProcessRunning(pid));
}

TEST_F(CaseCallerProgram, ScriptsOverHttp) {
    // Handle 0 lets the program run with no host at all, since it sends no heartbeats that could
    // fail.
    start(0);
    ASSERT_TRUE(serving());
    const auto head = request("/app.js", "HEAD");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "10");
    // The plain type comes from the extension, so it is checked just for naming javascript and
    // having no charset. The type for GET below is fixed text and is compared whole.
    EXPECT_EQ(head->get_header_value("Content-Type").find("Charset"), std::string::npos);
    EXPECT_NE(head->get_header_value("Content-Type").find("javascript"), std::string::npos);
    EXPECT_TRUE(head->body.empty());
    const auto get = request("/app.js");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->get_header_value("Content-Type"), "application/x-javascript;Charset=UTF-8");
    EXPECT_EQ(get->body, "var x = 1;");
    const auto picture = request("/Command?Case:Image_BMP=Night");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->body, "BM picture of case " + std::to_string(kNightId));
    // The file does exist at that place beside the page folder, so the error comes from the folder
    // rule and not from a file that cannot be found.
    const auto outside = request("/%2e%2e/VPCase/CaseInfo.ifm");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->body, "Error Params or Bad Key");
}

// Another server holds the port: the case caller takes none of its
// connections, and serves once the port is free.
TEST_F(CaseCallerProgram, PortInUseIsTriedAgain) {
    httplib::Server occupant;
    // As the case caller's own: its closed connections must not keep the port.
    occupant.set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    occupant.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("occupant", "text/plain"); });
    ASSERT_TRUE(occupant.bind_to_port("0.0.0.0", kPort));
    // listen_after_bind blocks until stop is called, so it needs a thread of its own.
    std::thread serve([&] { occupant.listen_after_bind(); });
    start(0);
    const auto until = std::chrono::steady_clock::now() + 4s;
    // Asks repeatedly while the program is trying for the port. A single answer that is not the
    // occupant's would mean that both were listening at once.
    while (std::chrono::steady_clock::now() < until) {
        const auto r = client().Get("/Command?Case:List=NameList");
        ASSERT_TRUE(r);
        ASSERT_EQ(r->body, "occupant");
    }
    // Stopping makes the blocked listen return, which lets the join finish and frees the port.
    occupant.stop();
    serve.join();
    EXPECT_TRUE(serving());
}

struct BadLine {
    const char* name;
    const char* line;
};
// Joins the fixture, which starts and ends the program, with the parameter interface, because the
// fixture is not itself parameterised.
class BadCommandLine : public CaseCallerProgram, public ::testing::WithParamInterface<BadLine> {};
TEST_P(BadCommandLine, EndsAtOnce) {
    const int pid = start(GetParam().line);
    const auto code = platform::waitForChildExit(pid, 10s);
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    // The process has ended and its number may be given to another one, so TearDown must not act
    // on it.
    pid_ = 0;
}
INSTANTIATE_TEST_SUITE_P(Lines, BadCommandLine,
                         ::testing::Values(BadLine{"ThreeFields", "1;8090;/tmp/;"},
                                           BadLine{"LastFieldOpen", "1;8090;/tmp/;/tmp/"}),
                         testsupport::RowName());

}  // namespace
}  // namespace casecaller
