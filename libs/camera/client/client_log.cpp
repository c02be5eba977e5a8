#include "libs/camera/util/logger.h"

namespace camsdk {

Logger& componentLog() {
    static Logger logger("camclient_wk.log", "camclient_err.log");
    return logger;
}

}  // namespace camsdk
