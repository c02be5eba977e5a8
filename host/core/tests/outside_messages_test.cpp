// Window messages from other processes to the host's main window: sent by a
// second process, as the other programs send them, to a real caption.
#include "host/core/start/main_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/tests/post_from_child.h"
#include "platform/power.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/qt_app.h"
#include "testsupport/row_name.h"

using namespace std::chrono_literals;

namespace {

using platformtest::kExitCannotBecomeUser;
using platformtest::kNobody;
// Tells this process's own copy message from those of the child, which the rows send with tag 0.
constexpr uint64_t kMarkerTag = 0x4D41524B;

// Counts power requests and reports success without acting on them, so a reboot message cannot
// reach the machine running the tests.
class PowerRecorder : public platform::PowerControl {
public:
    explicit PowerRecorder(int& requests) : requests_(requests) {}
    bool request(platform::PowerAction) override {
        ++requests_;
        return true;
    }

private:
    int& requests_;
};

// Runs and the next three correspond to counters of the form's outside message filter. ForeignUser
// is counted by the presence instead, so such a message leaves the filter's counters untouched.
enum class Outcome { Runs, NotForOutsiders, CarriesPointer, ArgumentsRefused, ForeignUser };

// A main form under a caption of its own, with every effect of its messages recorded.
class OutsideRig {
public:
    OutsideRig() {
        testsupport::coreApp();
        // Replaced before the form exists, so no message can meet the real power control.
        platform::setPowerControl(std::make_unique<PowerRecorder>(powerRequests));
        static int serial = 0;
        TMainForm::Settings settings;
        // The process id keeps parallel test runs apart and the serial keeps successive rigs in
        // one process apart, so a lookup by caption finds this form.
        settings.caption = "KWX_QDMX-test" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        TMainForm::Hooks hooks;
        hooks.endProcess = [this](int code) { exitCode = code; };
        hooks.viewerCommand = [this](platform::MessageEvent&) { ++viewerCommands; };
        form = std::make_unique<TMainForm>(settings, hooks, nullptr, nullptr);
        form->messages().routeCopyData([this](platform::CopyDataEvent& c) { copies.push_back(c.dwData()); });
        claimed = form->ShowObjectCaption();
        caption = settings.caption;
    }
    ~OutsideRig() {
        // The form goes first because its hooks write into this object. The recorder goes next, as
        // it holds a reference to powerRequests.
        form.reset();
        platform::setPowerControl(nullptr);
    }

    // A second process sends the items, as user uid ("-": as this one); its exit code.
    std::optional<int> sendFromChild(const std::string& uid, const std::vector<std::string>& items) const {
        return platformtest::postFromChild(caption, uid, items);
    }
    // A case call of this process's own, once the child has ended: when it has
    // run, everything the child sent has been handled or dropped.
    bool markerHandled() {
        const auto window = platform::findWindow(caption);
        const uint8_t record[12] = {0x14, 0x06, 0x10, 0x05, 12};
        // Looks at the last tag, since a copy from the child may have been recorded before the
        // marker. Without a window the check fails at once instead of waiting.
        return window && platform::copyData(*window, kMarkerTag, record) &&
               testsupport::waitDelivering([&] { return !copies.empty() && copies.back() == kMarkerTag; }, 10s);
    }
    // Valid only after markerHandled: the one copy allowed here is the marker itself.
    bool nothingRan() const {
        return !exitCode && powerRequests == 0 && viewerCommands == 0 && form->retiredCount() == 0 &&
               form->messages().unhandled() == 0 && copies.size() == 1;
    }

    int powerRequests = 0;
    std::optional<int> exitCode;
    int viewerCommands = 0;
    std::vector<uint64_t> copies;
    std::unique_ptr<TMainForm> form;
    std::string caption;
    bool claimed = false;
};

struct OutsideCase {
    const char* name;
    // What the child sends: "post:" with a message number and two arguments, or "copy:" with the
    // tag first.
    std::string item;
    bool anotherUser;
    Outcome outcome;
};

class FromAnotherProcess : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(FromAnotherProcess, RunsOnlyWhatTheOtherProgramsSend) {
    const OutsideCase c = GetParam();
    OutsideRig rig;
    ASSERT_TRUE(rig.claimed);
    const auto code = rig.sendFromChild(c.anotherUser ? kNobody : "-", {c.item});
    // Switching to another user needs privileges the test run may lack; that says nothing about
    // the host, so the row is skipped rather than failed.
    if (code == kExitCannotBecomeUser) GTEST_SKIP() << "this test cannot run a process as another user";
    // An empty result compares unequal to 0 as well, so a child without an exit code also fails
    // here.
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(rig.markerHandled()) << "the host stopped answering";

    const auto stats = rig.form->outsideMessages().stats();
    // A row that runs therefore expects 2 and a refused one 1.
    const uint64_t admitted = 1 + (c.outcome == Outcome::Runs ? 1 : 0);  // the marker is admitted too
    EXPECT_EQ(stats.Admitted, admitted);
    EXPECT_EQ(stats.NotForOutsiders, c.outcome == Outcome::NotForOutsiders ? 1u : 0u);
    EXPECT_EQ(stats.CarriesPointer, c.outcome == Outcome::CarriesPointer ? 1u : 0u);
    EXPECT_EQ(stats.ArgumentsRefused, c.outcome == Outcome::ArgumentsRefused ? 1u : 0u);
    // The sender's user is judged before the message: a reboot from another user counts here and
    // not under ArgumentsRefused, although the same arguments are refused from this user.
    EXPECT_EQ(rig.form->presence()->foreignUser(), c.outcome == Outcome::ForeignUser ? 1u : 0u);
    if (c.outcome != Outcome::Runs) {
        EXPECT_TRUE(rig.nothingRan());
        return;
    }
    EXPECT_EQ(rig.powerRequests, 0);
    // Copy rows leave their own tag 0 followed by the marker. The post rows that run are both
    // exits, so they end with code 0.
    if (c.item.starts_with("copy:")) EXPECT_EQ(rig.copies, (std::vector<uint64_t>{0, kMarkerTag}));
    else EXPECT_EQ(rig.exitCode, 0);
}

// One reboot mark still runs as a plain exit without a power request, while the pair is refused.
// Rows 1000 and 65535 try both ends of a number range, and the pointer rows include the largest
// and smallest 64-bit arguments.
INSTANTIATE_TEST_SUITE_P(
    Messages, FromAnotherProcess,
    ::testing::Values(
        OutsideCase{"CaseCallerHeartbeat", "copy:0:12", false, Outcome::Runs},
        OutsideCase{"CaseCallerCall", "copy:0:76", false, Outcome::Runs},
        OutsideCase{"ExitInOrder", "post:2024:0:0", false, Outcome::Runs},
        OutsideCase{"ExitWithOneRebootMark", "post:2024:-10000:0", false, Outcome::Runs},
        OutsideCase{"Reboot", "post:2024:-10000:-10000", false, Outcome::ArgumentsRefused},
        OutsideCase{"FreeObjectAtAMadeUpAddress", "post:3029:1094795585:0", false, Outcome::CarriesPointer},
        OutsideCase{"FreeObjectAtExtremeArguments", "post:3029:9223372036854775807:-9223372036854775808", false,
                    Outcome::CarriesPointer},
        OutsideCase{"RestartControlServer", "post:4024:0:0", false, Outcome::NotForOutsiders},
        OutsideCase{"WorkAreaReset", "post:3026:0:0", false, Outcome::NotForOutsiders},
        OutsideCase{"FirstUserNumber", "post:1000:0:0", false, Outcome::NotForOutsiders},
        OutsideCase{"LastUserNumber", "post:65535:-1:-1", false, Outcome::NotForOutsiders},
        OutsideCase{"ExitFromAnotherUser", "post:2024:0:0", true, Outcome::ForeignUser},
        OutsideCase{"RebootFromAnotherUser", "post:2024:-10000:-10000", true, Outcome::ForeignUser},
        OutsideCase{"CaseCallFromAnotherUser", "copy:0:76", true, Outcome::ForeignUser},
        OutsideCase{"FreeObjectFromAnotherUser", "post:3029:1094795585:0", true, Outcome::ForeignUser}),
    testsupport::RowName());

// Every pointer row with made-up objects, from one second process.
TEST(FromAnotherProcessEveryRow, NoPointerNumberRunsAndTheHostGoesOn) {
    OutsideRig rig;
    ASSERT_TRUE(rig.claimed);
    std::vector<std::string> items;
    // Each pointer row is sent twice, with 0 and 1 as second argument, so the refusal is shown not
    // to depend on it.
    for (const OutsideMessage& row : outsideMessages()) {
        if (row.rule != EOutsideRule::CarriesPointer) continue;
        items.push_back("post:" + std::to_string(row.message) + ":1094795585:0");
        items.push_back("post:" + std::to_string(row.message) + ":1094795585:1");
    }
    // With no pointer rows in the table, nothing would be sent and the checks below would pass
    // without proving anything.
    ASSERT_FALSE(items.empty());
    ASSERT_EQ(rig.sendFromChild("-", items), 0);
    ASSERT_TRUE(rig.markerHandled());
    EXPECT_TRUE(rig.nothingRan());
    EXPECT_EQ(rig.form->outsideMessages().stats().CarriesPointer, items.size());
}

TEST(OutsideMessageRows, EachNumberOnceAndAdmittedOnesArePostable) {
    std::set<int> seen;
    for (const OutsideMessage& row : outsideMessages()) {
        // insert() reports false in second when the number is already in the set, which exposes a
        // duplicate row.
        EXPECT_TRUE(seen.insert(row.message).second) << row.message << " twice";
        // The copy message is exempt because it is sent through copyData rather than posted.
        EXPECT_TRUE(row.message == platform::kCopyDataMessage || platform::isPostableMessage(row.message))
            << row.message;
        EXPECT_FALSE(row.what.empty()) << row.message;
        // Pointer rows are refused whatever their arguments are, so a check of the arguments would
        // have no use there.
        if (row.rule == EOutsideRule::CarriesPointer) { EXPECT_EQ(row.argumentsFit, nullptr) << row.message; }
    }
}

// Inside the process every number still reaches its handler.
TEST(FromThisProcess, PostsAreNotFiltered) {
    OutsideRig rig;
    ASSERT_TRUE(rig.claimed);
    // The same pair of marks that is refused from another process. Posted from inside it goes
    // through, giving an exit code and one power request.
    platform::postMessage(rig.form.get(), 2024, kRebootMark, kRebootMark);
    // Posting only queues the message, so events have to be delivered until the hook has run.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return rig.exitCode.has_value(); }, 2s));
    EXPECT_EQ(rig.powerRequests, 1);
    // Stays at zero although the message ran, because a post from inside does not pass through the
    // filter's count.
    EXPECT_EQ(rig.form->outsideMessages().stats().Admitted, 0u);
}

}  // namespace
