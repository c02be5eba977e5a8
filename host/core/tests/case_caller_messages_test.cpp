// The main window's handling of the case caller's copy-data: heartbeats are
// taken, a call shows the first case of its name, anything else is dropped.
#include <gtest/gtest.h>

#include "common/base/case_call_record.h"
#include "host/core/start/case_caller_messages.h"
#include "platform/messages.h"

namespace {

viewers::PRPreviewCaseInfo caseOf(uint64_t id, std::u16string name) {
    auto c = std::make_shared<viewers::RPreviewCaseInfo>();
    c->Head_r.ID_u64 = id;
    c->CaseName_pc16 = std::move(name);
    return c;
}

class CaseCallerMessages : public ::testing::Test {
protected:
    // The table must report every copy-data event as handled, including those whose content is
    // then dropped.
    void send(std::vector<uint8_t> bytes) {
        platform::CopyDataEvent e(0, std::move(bytes));
        EXPECT_TRUE(table_.dispatch(&e));
    }
    // Two cases share the name "Morning", so a call by that name has to choose between ids 1 and
    // 3.
    std::vector<viewers::PRPreviewCaseInfo> cases_{caseOf(1, u"Morning"), caseOf(2, u"Caf\u00e9 \"A\""),
                                                   caseOf(3, u"Morning")};
    std::vector<uint64_t> shown_;
    platform::MessageTable table_{"test"};
    // Declared after table_, since members are built in this order and the route is entered into a
    // finished table.
    std::shared_ptr<TCaseCallerMessages> messages_ = routeCaseCaller(
        table_, [this] { return cases_; }, [this](uint64_t id) {
            shown_.push_back(id);
            return true;
        });
};

TEST_F(CaseCallerMessages, ACallShowsTheFirstCaseOfItsName) {
    send(encodeCaseCall("Morning"));
    // The call carries é as the UTF-8 bytes C3 A9, while the case name holds it as one UTF-16
    // unit; the two must still match.
    send(encodeCaseCall("Caf\xC3\xA9 \"A\""));
    send(encodeCaseCall("Evening"));
    EXPECT_EQ(shown_, (std::vector<uint64_t>{1, 2}));
    // "Evening" names no case: it shows nothing but still counts as a call, hence 3 calls and 2
    // cases shown.
    EXPECT_EQ(messages_->calls(), 3u);
}

TEST_F(CaseCallerMessages, HeartbeatsAreTakenAndOthersDropped) {
    send(encodeCaseCallerHeartbeat());
    auto wrongSign = encodeCaseCallerHeartbeat();
    // One changed byte is enough to make the heartbeat invalid. With the three-byte and the empty
    // message that makes 3 dropped.
    wrongSign[1] = 0;
    send(wrongSign);
    send({1, 2, 3});
    send({});
    EXPECT_EQ(messages_->heartbeats(), 1u);
    EXPECT_EQ(messages_->dropped(), 3u);
    EXPECT_TRUE(shown_.empty());
}

}  // namespace
