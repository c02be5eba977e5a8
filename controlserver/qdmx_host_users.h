#pragma once
// The operator account consoles must give, read from the host's own files:
// the user table in the host's System folder and the built-in account of the
// host's Config/SysCfg.ini, both named by the host's login reply. Built at
// the first check after the host link logged in, since the paths are not
// known before.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "common/user_set.h"
#include "controlserver/qdmx_wire.h"

namespace csrv {

class TQDMX_HostUsers {
public:
    explicit TQDMX_HostUsers(std::function<std::optional<RHostLoginFacts>()> hostFacts);
    // False while the host link has never logged in. The password is used for
    // this check alone: neither kept nor logged.
    bool CheckUser(std::u16string_view userName, std::u16string_view password);

private:
    std::function<std::optional<RHostLoginFacts>()> hostFacts_;
    std::mutex mutex_;  // guards users_
    std::unique_ptr<common::TUserSet> users_;
};

}  // namespace csrv
