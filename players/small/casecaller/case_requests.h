#pragma once
// What the case caller answers to each HTTP request, apart from the server
// that carries it: "/Command" with its four queries, and the HTML folder's
// files for every other document. The case list is read from the host's case
// file on every request, so it is always the host's latest.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casecaller {

inline constexpr std::string_view kErrorText = "Error Params or Bad Key";
inline constexpr std::string_view kNoPictureText = "No BMP";
inline constexpr std::string_view kDoneText = "Done";

struct RHttpAnswer {
    int status = 200;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string text;                          // the body, when no file is
    std::optional<std::filesystem::path> file;  // the body, read when it is sent
    uint64_t fileSize = 0;
};

class TCaseRequests {
public:
    // callCase is run with the UTF-8 name from the server's threads.
    TCaseRequests(std::filesystem::path htmlFolder, std::filesystem::path caseFolder,
                  std::function<void(const std::string& name)> callCase);

    // method as sent ("GET", "HEAD" ...); target the request's path and query,
    // percent-escapes still in it. Safe on several threads at once.
    RHttpAnswer answer(std::string_view method, std::string_view target) const;

    // "{}" without cases, else "{[" the quoted names "]}", '"' and '\' escaped.
    std::string caseList() const;

private:
    RHttpAnswer command(std::string_view query) const;
    RHttpAnswer picture(const std::string& name, bool asPage) const;
    RHttpAnswer staticFile(std::string_view method, const std::string& document) const;
    std::optional<std::filesystem::path> thumbnailOf(const std::string& name) const;

    const std::filesystem::path htmlFolder_;
    const std::filesystem::path caseFolder_;
    const std::function<void(const std::string&)> callCase_;
};

// Percent-escapes decoded ('+' stays); a broken escape stays as it is.
std::string percentDecoded(std::string_view text);
// The file named by relative under folder, when it is a regular file whose
// real path (links followed) lies inside the folder's real path.
std::optional<std::filesystem::path> confinedFile(const std::filesystem::path& folder, std::string_view relative);
// inline; filename="<name>" with '"' and '\' escaped and control characters left out.
std::string inlineDisposition(std::string_view fileName);
// The file's MIME type by its name, "application/octet-stream" when unknown.
std::string mimeTypeOf(const std::filesystem::path& file);

}  // namespace casecaller
