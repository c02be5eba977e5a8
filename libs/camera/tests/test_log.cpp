// The tests' own component logger, in a scratch folder of their own.
#include "libs/camera/util/logger.h"
#include "testsupport/scratch.h"

namespace camsdk {

Logger& componentLog() {
    static testsupport::ScratchDir dir;
    static Logger logger("camtest_wk.log", "camtest_err.log", dir.path());
    return logger;
}

}  // namespace camsdk
