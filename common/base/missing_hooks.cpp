/*
 * Remembers missing hooks by name, so only the first purpose a hook was needed for is logged.
 */
#include "common/base/missing_hooks.h"

void MissingHooks::note(std::string_view hook, std::string_view neededFor) {
    {
        std::lock_guard lock(mutex_);
        if (!noted_.emplace(hook).second) return;
    }
    // Logged outside the lock, so writing the line holds up no other caller.
    log_.warn("%.*s is not wired: %.*s does not happen until it is", static_cast<int>(hook.size()), hook.data(),
              static_cast<int>(neededFor.size()), neededFor.data());
}

bool MissingHooks::wasNoted(std::string_view hook) const {
    std::lock_guard lock(mutex_);
    return noted_.find(hook) != noted_.end();
}
