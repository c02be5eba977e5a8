#pragma once
// Named conditions that must all hold before something runs ("the viewer face
// exists" and the like). Parts of the host that come up later add their own
// while the owner already runs, so the set is guarded.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ConditionSet {
public:
    void add(std::string name, std::function<bool()> holds);
    // True when every condition holds (an empty set holds). Otherwise false, and
    // failed (when given) names the first that did not; one that throws fails.
    bool allHold(std::string* failed = nullptr) const;

private:
    struct Condition {
        std::string name;
        std::function<bool()> holds;
    };
    mutable std::mutex mutex_;  // guards conditions_
    std::vector<Condition> conditions_;
};
