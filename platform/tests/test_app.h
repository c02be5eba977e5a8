#pragma once
// The platform tests' names for the shared test application.
#include "testsupport/qt_app.h"

namespace platformtest {
inline QCoreApplication& app() { return testsupport::coreApp(); }
using testsupport::waitDelivering;
}  // namespace platformtest
