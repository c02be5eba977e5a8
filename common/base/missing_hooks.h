#pragma once
// Hooks into parts of the host that are not wired yet. Asking one that is not
// wired is a visible failure, logged once per hook, never a made-up value.
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/log.h"

class MissingHooks {
public:
    explicit MissingHooks(std::string_view area) : log_(area) {}

    // Logs the first time a hook is found missing for what it was needed for.
    void note(std::string_view hook, std::string_view neededFor);
    bool wasNoted(std::string_view hook) const;

    // The hook's value, or nullopt (noted) when it is not wired.
    template <class T>
    std::optional<T> ask(const std::function<T()>& hook, std::string_view name, std::string_view neededFor) {
        if (!hook) {
            note(name, neededFor);
            return std::nullopt;
        }
        return hook();
    }

private:
    platform::Log log_;
    mutable std::mutex mutex_;  // guards noted_
    std::set<std::string, std::less<>> noted_;
};
