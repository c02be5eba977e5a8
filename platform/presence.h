#pragma once
// Named presence between the system's own programs on one PC: single-instance
// mutexes, and windows that other programs find by caption and send window
// messages and copy-data to. Names live in the kernel's abstract socket
// namespace (per network namespace), so they die with the process that holds
// them: a crash never leaves a stale lock or a window nobody answers.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class QObject;

namespace platform {

namespace presence_detail {
class Socket;
class Receiver;
}  // namespace presence_detail

// A single-instance mark ("KWX_Qalvorend" and the like). Move-only; the
// destructor releases the name.
class NamedMutex {
public:
    // nullopt when another holder has it (or the name is too long for a socket name).
    static std::optional<NamedMutex> claim(std::string_view name);
    NamedMutex(NamedMutex&&) noexcept;
    NamedMutex& operator=(NamedMutex&&) noexcept;
    ~NamedMutex();
    const std::string& name() const { return name_; }

private:
    NamedMutex(std::string name, std::unique_ptr<presence_detail::Socket> socket);
    std::string name_;
    std::unique_ptr<presence_detail::Socket> socket_;
};

bool mutexExists(std::string_view name);

// A window found by caption. It names the caption, not one process: whoever
// holds the caption when a message is sent gets it, which is what the programs
// want, since they find their peers again by caption whenever one restarts.
class RemoteWindow {
public:
    const std::string& caption() const { return caption_; }
    // The abstract socket name, without its leading NUL.
    const std::string& address() const { return address_; }
    bool operator==(const RemoteWindow&) const = default;

private:
    friend std::optional<RemoteWindow> findWindow(std::string_view caption);
    RemoteWindow(std::string caption, std::string address)
        : caption_(std::move(caption)), address_(std::move(address)) {}
    std::string caption_;
    std::string address_;
};

std::optional<RemoteWindow> findWindow(std::string_view caption);
bool isWindowPresent(std::string_view caption);
// The process that holds the caption (to end a program by its window), or nullopt.
std::optional<int> windowOwnerPid(std::string_view caption);

// Both return once the datagram is queued for the window (they do not wait for
// its handler) and wait at most a short while for room in a full queue. False
// at once when the window is gone; false when the number is not postable or the
// bytes exceed the bound of platform/presence_datagram.h.
bool postMessage(const RemoteWindow& window, int message, int64_t wParam, int64_t lParam);
bool copyData(const RemoteWindow& window, uint64_t dwData, std::span<const uint8_t> bytes);
// Copy-data that waits, as a sent window message does, until the window's
// program is done with it: true once its CopyDataEvent was delivered (its
// handler has run) on the target's thread. False at once when the window is
// gone; false after timeout when the program did not get to it (its thread
// hangs), or the window refused it. Blocks the calling thread meanwhile.
bool copyDataAndWait(const RemoteWindow& window, uint64_t dwData, std::span<const uint8_t> bytes,
                     std::chrono::milliseconds timeout);

// A message that reached a window from another process, as the window's
// receiver thread sees it before posting it on.
struct IncomingMessage {
    int message = 0;     // kCopyDataMessage for copy-data
    int64_t wParam = 0;  // copy-data: dwData
    int64_t lParam = 0;
    size_t bytes = 0;    // copy-data only
    int senderPid = 0;   // as the kernel tells it
};
// Decides which messages from other processes reach the target. Runs on the
// receiver thread, so it must be thread-safe and must not block.
using MessageAdmission = std::function<bool(const IncomingMessage&)>;

// This program's window under a caption. While it lives, messages sent to the
// caption are read by its own receiver thread and posted to target as
// MessageEvent (posted messages) and CopyDataEvent (copy-data) of
// platform/messages.h. Only processes of this program's user are heard; what
// they send goes on when admit (if given) lets it. target must outlive the
// presence. Move-only (a moved-from presence may only be destroyed or
// assigned); the destructor stops the thread (within its poll time-out) and
// frees the caption.
class WindowPresence {
public:
    // nullopt when the caption is held already (or too long for a socket name).
    static std::optional<WindowPresence> claim(std::string_view caption, QObject* target,
                                               MessageAdmission admit = {});
    WindowPresence(WindowPresence&&) noexcept;
    WindowPresence& operator=(WindowPresence&&) noexcept;
    ~WindowPresence();

    const std::string& caption() const;
    uint64_t delivered() const;  // datagrams posted to the target
    uint64_t dropped() const;    // malformed datagrams thrown away
    uint64_t foreignUser() const;  // from another user, or without the sender's credentials
    uint64_t refused() const;      // whole, but not admitted

private:
    explicit WindowPresence(std::unique_ptr<presence_detail::Receiver> receiver);
    std::unique_ptr<presence_detail::Receiver> receiver_;
};

}  // namespace platform
