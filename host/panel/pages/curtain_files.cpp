/*
 * Hands the wall geometry over through two ini files written in turn, with the one byte in
 * Sign.txt choosing the target. writeCurtainFiles makes the folder, reads the sign, writes the
 * four values and flips the sign last, so a failure before the flip leaves the same file as the
 * next target. curtainFolder gives the folder to pass in.
 */
#include "host/panel/pages/curtain_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "platform/log.h"
#include "platform/ini.h"

namespace panel {

namespace {

namespace fs = std::filesystem;

const platform::Log& curtainLog() {
    static const platform::Log log{"curtain"};
    return log;
}

constexpr char kSection[] = "Setting";

// The sign byte, '0' for a missing or empty file; -1 when it cannot be had.
int readSign(const fs::path& file) {
    // O_CREAT makes a missing file, and the '0' stored below fills an empty one, so writeSign,
    // which opens without O_CREAT, finds a file to overwrite.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    char sign = '0';
    const ssize_t got = ::read(fd, &sign, 1);
    // The cast keeps a byte such as 0xFF at 255; as a negative char it would look like the -1 of a
    // failed read.
    int result = got < 0 ? -1 : (got == 0 ? '0' : static_cast<unsigned char>(sign));
    if (got == 0 && ::write(fd, "0", 1) != 1) result = -1;
    ::close(fd);
    return result;
}

bool writeSign(const fs::path& file, char sign) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Overwrites the byte in place without truncating, so the file is not empty in between.
    const bool ok = ::pwrite(fd, &sign, 1, 0) == 1;
    return ::close(fd) == 0 && ok;
}

}  // namespace

fs::path curtainFolder(const platform::IniFile& sysCfg, const fs::path& systemDir) {
    const std::string named = sysCfg.ReadString("PNLCONFIG", "FOLDER", "");
    return named.empty() ? systemDir / "PNLConfig" : fs::path(named);
}

ECurtainResult writeCurtainFiles(const fs::path& folder, const RCurtainSize& size) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        curtainLog().warn("%s: cannot make the folder: %s", folder.c_str(), ec.message().c_str());
        return ECurtainResult::Failed;
    }
    const fs::path signFile = folder / "Sign.txt";
    const int sign = readSign(signFile);
    if (sign < 0) {
        curtainLog().warn("%s: cannot open", signFile.c_str());
        return ECurtainResult::Failed;
    }
    if (sign != '0' && sign != '1') {
        curtainLog().warn("%s: sign byte %d is neither '0' nor '1'; file deleted", signFile.c_str(), sign);
        fs::remove(signFile, ec);
        return ECurtainResult::BadSign;
    }
    platform::IniFile ini(folder / (sign == '0' ? "PNLConfig_A.ini" : "PNLConfig_B.ini"));
    // Stops at the first value that fails, and the return below then leaves the sign as it was.
    const bool written = ini.WriteInteger(kSection, "Panel_Width", size.PanelWidth_n32) &&
                         ini.WriteInteger(kSection, "Panel_Height", size.PanelHeight_n32) &&
                         ini.WriteInteger(kSection, "Row", size.Row_n32) &&
                         ini.WriteInteger(kSection, "Col", size.Col_n32);
    if (!written) {
        curtainLog().warn("%s: cannot write", ini.FileName().c_str());
        return ECurtainResult::Failed;
    }
    // The panel-wall program runs as another user: it must read the file.
    ::chmod(ini.FileName().c_str(), 0644);
    if (!writeSign(signFile, sign == '0' ? '1' : '0')) {
        curtainLog().warn("%s: cannot write the sign", signFile.c_str());
        return ECurtainResult::Failed;
    }
    return ECurtainResult::Written;
}

}  // namespace panel
