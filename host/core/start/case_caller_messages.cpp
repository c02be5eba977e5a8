#include "host/core/start/case_caller_messages.h"

#include "common/base/case_call_record.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace {

const platform::Log gLog("case-caller");

}  // namespace

std::optional<uint64_t> findCaseNamed(const std::vector<viewers::PRPreviewCaseInfo>& cases,
                                      const std::string& utf8Name) {
    for (const auto& c : cases)
        if (c && platform::toUtf8(c->CaseName_pc16) == utf8Name) return c->Head_r.ID_u64;
    return std::nullopt;
}

TCaseCallerMessages::TCaseCallerMessages(Cases cases, ShowCase show) : cases_(std::move(cases)), show_(std::move(show)) {}

void TCaseCallerMessages::handle(const platform::CopyDataEvent& event) {
    const auto message = decodeCaseCallerMessage(event.data());
    if (!message) {
        ++dropped_;
        gLog.warnEvery(std::chrono::seconds(30), "copy-data of %zu bytes is no case-caller record, dropped",
                       event.data().size());
        return;
    }
    if (message->command == ECaseCallerCommand::Heartbeat) {
        ++heartbeats_;
        return;
    }
    ++calls_;
    const auto id = findCaseNamed(cases_(), message->name);
    if (!id) {
        gLog.warn("the case caller called \"%s\": no case has that name", message->name.c_str());
        return;
    }
    if (!show_(*id)) gLog.warn("the case \"%s\" could not be shown", message->name.c_str());
}

std::shared_ptr<TCaseCallerMessages> routeCaseCaller(platform::MessageTable& table, TCaseCallerMessages::Cases cases,
                                                     TCaseCallerMessages::ShowCase show) {
    auto messages = std::make_shared<TCaseCallerMessages>(std::move(cases), std::move(show));
    table.routeCopyData([messages](platform::CopyDataEvent& e) { messages->handle(e); });
    return messages;
}
