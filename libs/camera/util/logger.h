#pragma once
// The per-component work and error log of the camera SDK. Each library makes
// one logger for itself (componentLog(), defined by the library).
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace camsdk {

enum class LogKind { Info, ErrInfo, ErrCode };

class Logger {
public:
    // Past this size a log file moves to ".bak" after the write that crossed it.
    static constexpr uint64_t kRotateBytes = 20971520;
    static constexpr size_t kMessageChars = 599;

    // folder: where both files go; empty takes logFolder().
    Logger(std::string workFile, std::string errorFile, std::filesystem::path folder = {});

    void log(LogKind kind, const char* sourceFile, int line, int errorCode, const char* format, ...)
        __attribute__((format(printf, 6, 7)));

    std::filesystem::path workPath() const { return folder_ / workFile_; }
    std::filesystem::path errorPath() const { return folder_ / errorFile_; }

    // CAMSDK_LOG_DIR, else "camlog" in the user's state folder. Never created:
    // a missing folder only means no logging.
    static std::filesystem::path logFolder();

private:
    void append(const std::filesystem::path& file, const std::string& text);

    std::string workFile_;
    std::string errorFile_;
    std::filesystem::path folder_;
    int processId_;
    std::mutex mutex_;  // one writer at a time, over all files of the component
};

// The logger of the library this code is linked into.
Logger& componentLog();

// A failed precondition of the SDK: an error-log line naming it; the caller
// then returns its error result. Returns false for `return camAssert(...)`.
bool assertFailed(const char* expression, const char* sourceFile, int line);

}  // namespace camsdk

#define CAM_INFO(...) ::camsdk::componentLog().log(::camsdk::LogKind::Info, __FILE__, __LINE__, 0, __VA_ARGS__)
#define CAM_ERR(...) ::camsdk::componentLog().log(::camsdk::LogKind::ErrInfo, __FILE__, __LINE__, 0, __VA_ARGS__)
#define CAM_ERRCODE(code, ...) \
    ::camsdk::componentLog().log(::camsdk::LogKind::ErrCode, __FILE__, __LINE__, (code), __VA_ARGS__)
// True when expression holds; else logs it and gives false.
#define CAM_CHECK(expression) ((expression) ? true : ::camsdk::assertFailed(#expression, __FILE__, __LINE__))
