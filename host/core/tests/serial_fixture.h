#pragma once
// A numbered port that leads to a real pseudo-terminal: the scratch folder's
// "port<n>" links to the slave, and the controller's pattern points there.
#include <filesystem>

#include "host/core/devices/tcom_controler.h"
#include "platform/tests/pty_pair.h"
#include "testsupport/scratch.h"

namespace serialtest {

struct PortOnPty {
    static constexpr uint8_t kNumber = 3;

    PortOnPty() {
        std::filesystem::create_symlink(pty.slavePath(), scratch.path() / "port3");
    }

    TCOMControlerSettings settings() const {
        TCOMControlerSettings s;
        s.devicePattern = (scratch.path() / "port{n}").string();
        s.writeTimeout = std::chrono::milliseconds(200);
        s.readLimit = std::chrono::milliseconds(300);
        return s;
    }

    PtyPair pty;
    testsupport::ScratchDir scratch;
};

}  // namespace serialtest
