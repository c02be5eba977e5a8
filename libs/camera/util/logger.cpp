/*
 * Formats log entries and appends them to a work file or an error file. log() expands the message
 * into a bounded buffer and builds the whole entry as one string; append() writes it under the
 * mutex, opening and closing the file each time, and then moves a file that has grown past the
 * limit. Failures to open, write or rename are not reported to the caller.
 */
#include "libs/camera/util/logger.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "libs/camera/util/timestamp.h"

namespace camsdk {
namespace {

std::string baseName(const char* sourceFile) {
    std::string name = sourceFile ? sourceFile : "";
    for (char& c : name)
        if (c == '/') c = '\\';
    const auto cut = name.find_last_of('\\');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

std::string formatted(const char* format, va_list args) {
    // Room for 599 bytes and the terminator; vsnprintf cuts longer text. The limit counts bytes,
    // so a multi-byte character may be split at the end.
    char text[Logger::kMessageChars + 1];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    return n < 0 ? std::string{} : std::string(text);
}

// Measures with a null buffer first and then prints into a string of that size, so the text around
// the message is not cut. The second va_start is needed because the first pass used up args.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out;
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(out.data(), out.size(), format, args);
    va_end(args);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

Logger::Logger(std::string workFile, std::string errorFile, std::filesystem::path folder)
    : workFile_(std::move(workFile)),
      errorFile_(std::move(errorFile)),
      folder_(folder.empty() ? logFolder() : std::move(folder)),
      processId_(static_cast<int>(::getpid())) {}

// A variable that is set but empty counts as unset. With none of the three the result is empty,
// and append() then writes nothing.
std::filesystem::path Logger::logFolder() {
    if (const char* dir = std::getenv("CAMSDK_LOG_DIR"); dir && *dir) return dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return std::filesystem::path(state) / "camlog";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/state/camlog";
    return {};
}

void Logger::log(LogKind kind, const char* sourceFile, int line, int errorCode, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = formatted(format, args);
    va_end(args);

    const TimeStamp t = TimeStamp::now();
    const std::string source = baseName(sourceFile);
    std::string text = printed("[Time]:     %.4d-%.2d-%.2d %.2d:%.2d:%.2d-%.3u\r\n", t.year, t.month, t.day, t.hour,
                               t.minute, t.second, static_cast<unsigned>(t.milliseconds));
    switch (kind) {
    case LogKind::Info:
        text += printed("[Source]:   %s[%d](%d)\r\n[Info]:     %s\r\n\r\n", source.c_str(), line, processId_,
                        message.c_str());
        break;
    case LogKind::ErrInfo:
        text += printed("[Source]:   %s[%d](%d)\r\n[Err-Info]: %s\r\n\r\n", source.c_str(), line, processId_,
                        message.c_str());
        break;
    case LogKind::ErrCode:
        text += printed("[Source]:   %s[%d](%d)\r\n[Err-Code]: %d\r\n[Err-Info]: %s\r\n\r\n", source.c_str(), line,
                        processId_, errorCode, message.c_str());
        break;
    }
    append(kind == LogKind::Info ? workPath() : errorPath(), text);
}

void Logger::append(const std::filesystem::path& file, const std::string& text) {
    if (folder_.empty()) return;
    std::lock_guard lock(mutex_);
    // A missing folder fails the open: that only skips the entry.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is tried again; any other failure ends the loop and keeps what was
        // already written.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0;
    ::close(fd);
    // The size is taken after the write: exactly 20971520 bytes stays, 20971521 moves. cam.log
    // becomes cam.bak and replaces an older one, so the work and error files need different stems
    // to keep separate backups.
    if (sized && static_cast<uint64_t>(st.st_size) > kRotateBytes) {
        std::filesystem::path backup = file;
        backup.replace_extension(".bak");
        std::error_code ec;
        std::filesystem::rename(file, backup, ec);
    }
}

bool assertFailed(const char* expression, const char* sourceFile, int line) {
    // Read before anything else, since logging may change errno.
    const int code = errno;
    componentLog().log(LogKind::ErrCode, sourceFile, line, code,
                       "断言失败(Assert fail)! 文件名(File): %s 行数(Line): %d 表达式(Expression): %s", sourceFile, line,
                       expression);
    return false;
}

}  // namespace camsdk
