#pragma once
// What the HTTP case caller sends the main window by copy-data. Its sends wait
// until the handler has run, so taking a heartbeat is answering it; a call
// shows the first case of that name as the cases page's double-click does.
// Anything else is counted and dropped.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/viewers/cases/video_preview_case_set.h"

namespace platform {
class MessageTable;
class CopyDataEvent;
}  // namespace platform

// The first case whose name, as UTF-8, is utf8Name; nullopt when none is.
std::optional<uint64_t> findCaseNamed(const std::vector<viewers::PRPreviewCaseInfo>& cases,
                                      const std::string& utf8Name);

class TCaseCallerMessages {
public:
    // Shows the case with that id on the wall; false when it could not.
    using ShowCase = std::function<bool(uint64_t caseId)>;
    using Cases = std::function<std::vector<viewers::PRPreviewCaseInfo>()>;
    TCaseCallerMessages(Cases cases, ShowCase show);

    void handle(const platform::CopyDataEvent& event);

    uint64_t heartbeats() const { return heartbeats_; }
    uint64_t calls() const { return calls_; }
    uint64_t dropped() const { return dropped_; }

private:
    const Cases cases_;
    const ShowCase show_;
    uint64_t heartbeats_ = 0;
    uint64_t calls_ = 0;
    uint64_t dropped_ = 0;
};

// Routes the table's copy-data to a TCaseCallerMessages, which the route keeps.
std::shared_ptr<TCaseCallerMessages> routeCaseCaller(platform::MessageTable& table, TCaseCallerMessages::Cases cases,
                                                     TCaseCallerMessages::ShowCase show);
