#include "controlserver/qdmx_host_users.h"

#include "common/kind_config_set.h"
#include "platform/text.h"

namespace csrv {

TQDMX_HostUsers::TQDMX_HostUsers(std::function<std::optional<RHostLoginFacts>()> hostFacts)
    : hostFacts_(std::move(hostFacts)) {}

bool TQDMX_HostUsers::CheckUser(std::u16string_view userName, std::u16string_view password) {
    std::lock_guard lock(mutex_);
    if (!users_) {
        const auto facts = hostFacts_ ? hostFacts_() : std::nullopt;
        if (!facts) return false;
        const std::filesystem::path hostExe = platform::toUtf8(facts->EXEFile);
        const auto builtIn = common::TKindConfigSet::ReadBuiltInAccount(hostExe.parent_path() / "Config/SysCfg.ini");
        users_ = std::make_unique<common::TUserSet>(std::filesystem::path(platform::toUtf8(facts->SystemPath)),
                                                    builtIn);
    }
    users_->Refresh();  // the operator panel may have changed the account since
    return users_->CheckUser(userName, password);
}

}  // namespace csrv
