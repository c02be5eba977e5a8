#include "host/core/start/condition_set.h"

void ConditionSet::add(std::string name, std::function<bool()> holds) {
    std::lock_guard lock(mutex_);
    conditions_.push_back({std::move(name), std::move(holds)});
}

bool ConditionSet::allHold(std::string* failed) const {
    std::lock_guard lock(mutex_);
    for (const auto& c : conditions_) {
        bool holds = false;
        try {
            holds = c.holds && c.holds();
        } catch (...) {
            holds = false;
        }
        if (!holds) {
            if (failed) *failed = c.name;
            return false;
        }
    }
    return true;
}
