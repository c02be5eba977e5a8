#pragma once
// The display host's process-wide objects, created once in a fixed order (later
// steps rely on it) and kept until the process ends.
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/presence.h"

class TMainForm;
class TThread_FreeObject_Manager;

class WallHost {
public:
    struct Settings {
        std::filesystem::path hostDir;  // the executable's folder; every path starts here
    };

    explicit WallHost(Settings settings);
    ~WallHost();

    // Creates everything in start-up order; false when the host must end.
    bool Start();
    TMainForm* mainForm() { return mainForm_.get(); }

private:
    const Settings settings_;
    TThread_FreeObject_Manager* freeManager_ = nullptr;  // lives as long as the process
    std::unique_ptr<TMainForm> mainForm_;
};

// Single instance: the mark that a running host holds. Taken before anything
// else, so that a second start touches no file, socket or process of the
// running wall. nullopt: another host runs.
std::optional<platform::NamedMutex> claimHostInstance();
