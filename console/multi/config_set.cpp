#include "console/multi/config_set.h"

#include <QString>

#include "common/base/arithmetic_function.h"
#include "platform/files.h"

namespace console {
namespace {
constexpr const char* kSection = "CONTROLVALUE";
constexpr const char* kSwitchModeKey = "VSM";
constexpr const char* kUserKey = "USER";
}  // namespace

TConfigSet::TConfigSet(const std::filesystem::path& programDir)
    : ID_u64m(TArithmeticFunction::CreateLocalID(TArithmeticFunction::GetNetCardMac(0))),
      file_(programDir / "Config" / "Config.ini") {
    Load();
}

void TConfigSet::Load() {
    ViewerSwitchMode_b8m = file_.ReadInteger(kSection, kSwitchModeKey, 0) != 0;
    const std::u16string user = QString::fromStdString(file_.ReadString(kSection, kUserKey, "admin")).toStdU16String();
    UserName_s16m = user.empty() ? u"admin" : user;
}

void TConfigSet::SetViewerSwitchMode_b8p(bool swap) {
    ViewerSwitchMode_b8m = swap;
    // Nothing to tell the operator: the mode holds for this run either way.
    platform::makeFolders(file_.FileName().parent_path());
    file_.WriteInteger(kSection, kSwitchModeKey, swap ? 1 : 0);
}

}  // namespace console
