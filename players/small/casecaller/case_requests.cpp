/*
 * Turns a request's method and target into an RHttpAnswer. answer() cuts the target at the '?' and
 * sends "/Command" to command() and every other path to staticFile(). Pictures and static files
 * both pass through confinedFile() and then fileAnswer(), which records path and size but reads no
 * content. No function here sets a status, so refusals go out as 200 with one of the fixed texts.
 * The members are const and the case file is read anew for each list or picture, so requests share
 * no cached cases.
 */
#include "players/small/casecaller/case_requests.h"

#include <QMimeDatabase>
#include <QString>

#include <algorithm>
#include <cctype>

#include "common/base/percent_decoding.h"
#include "common/base/record_store.h"
#include "host/core/start/host_paths.h"
#include "host/viewers/cases/preview_case_info.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "platform/log.h"
#include "platform/text.h"

namespace casecaller {
namespace {

const platform::Log gLog("casecaller");

constexpr std::string_view kListQuery = "Case:List=NameList";
constexpr std::string_view kPicturePrefix = "Case:Image_BMP=";
constexpr std::string_view kPicturePagePrefix = "Case:Image_BMP_Html=";
constexpr std::string_view kCallPrefix = "Case:Call=";
constexpr std::string_view kTextType = "text/html;Charset=UTF-8";
constexpr std::string_view kCharset = ";Charset=UTF-8";
// As the host reads the same file: a larger one is not a case file.
constexpr size_t kMaxCaseFileBytes = 64u << 20;

RHttpAnswer text(std::string_view body, std::string_view type = kTextType) {
    RHttpAnswer a;
    a.contentType = std::string(type);
    a.text = std::string(body);
    return a;
}

RHttpAnswer fileAnswer(const std::filesystem::path& file, std::string contentType) {
    RHttpAnswer a;
    a.contentType = std::move(contentType);
    std::error_code ec;
    // The file can vanish after it was found; the error code turns that into the error text
    // instead of an exception.
    a.fileSize = std::filesystem::file_size(file, ec);
    if (ec) return text(kErrorText);
    a.file = file;
    return a;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Compares whole components, so /srv/html2/a is not inside /srv/html: "html2" differs from "html".
// The folder itself is not inside either, since nothing of file is left after the loop. Both paths
// must be canonical, as ".." is not resolved here.
bool isInside(const std::filesystem::path& folder, const std::filesystem::path& file) {
    auto f = folder.begin(), p = file.begin();
    for (; f != folder.end(); ++f, ++p)
        if (p == file.end() || *f != *p) return false;
    return p != file.end();
}

std::vector<viewers::RPreviewCaseInfo> readCases(const std::filesystem::path& caseFile) {
    const auto bytes = common::readRecordFile(caseFile, kMaxCaseFileBytes, gLog);
    // An unreadable file gives the same empty list as one without cases, so caseList() answers
    // "{}" to both.
    if (!bytes) return {};
    return viewers::decodeCaseFile(*bytes, caseFile.string(), gLog);
}

}  // namespace

std::string percentDecoded(std::string_view text) {
    return *common::percentDecoded(text, common::BadEscape::Keep);
}

std::optional<std::filesystem::path> confinedFile(const std::filesystem::path& folder, std::string_view relative) {
    std::error_code ec;
    const auto realFolder = std::filesystem::canonical(folder, ec);
    if (ec) return std::nullopt;
    // Joined as text: an absolute document must not replace the folder.
    const auto real = std::filesystem::canonical(realFolder.string() + "/" + std::string(relative), ec);
    // Tested after links and ".." are resolved: under /srv/html, "/../x" has become /srv/x and is
    // refused. "/" resolves to the folder itself and is refused too, so no index page is looked
    // for.
    if (ec || !isInside(realFolder, real) || !std::filesystem::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

std::string inlineDisposition(std::string_view fileName) {
    std::string out = "inline; filename=\"";
    for (const char c : fileName) {
        // Where char is signed, the bytes of non-ASCII letters are negative and would be dropped
        // by the test for control characters.
        const auto u = static_cast<unsigned char>(c);
        // Without CR and LF a name cannot end the header line early.
        if (u < 0x20 || u == 0x7F) continue;
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string mimeTypeOf(const std::filesystem::path& file) {
    static const QMimeDatabase database;
    const auto type = database.mimeTypeForFile(QString::fromStdString(file.filename().string()),
                                               QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return "application/octet-stream";
    return type.name().toStdString();
}

TCaseRequests::TCaseRequests(std::filesystem::path htmlFolder, std::filesystem::path caseFolder,
                             std::function<void(const std::string& name)> callCase)
    : htmlFolder_(std::move(htmlFolder)), caseFolder_(std::move(caseFolder)), callCase_(std::move(callCase)) {}

RHttpAnswer TCaseRequests::answer(std::string_view method, std::string_view target) const {
    // Cut before decoding, so an escaped question mark stays in the path: "/a%3Fb.html" is the
    // document "/a?b.html" without a query.
    const size_t mark = target.find('?');
    const std::string document = percentDecoded(target.substr(0, mark));
    const std::string_view query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    if (document == "/Command") return command(query);
    return staticFile(method, document);
}

RHttpAnswer TCaseRequests::command(std::string_view rawQuery) const {
    const std::string query = percentDecoded(rawQuery);
    if (query == kListQuery) return text(caseList(), std::string("text/plain") + std::string(kCharset));
    // The longer prefix first: "Case:Image_BMP=" is the start of "Case:Image_BMP_Html=" only in name.
    if (query.starts_with(kPicturePagePrefix)) return picture(query.substr(kPicturePagePrefix.size()), true);
    if (query.starts_with(kPicturePrefix)) {
        const std::string name = query.substr(kPicturePrefix.size());
        if (name.empty()) return text(kErrorText);
        return picture(name, false);
    }
    if (query.starts_with(kCallPrefix)) {
        const std::string name = query.substr(kCallPrefix.size());
        if (name.empty()) return text(kErrorText);
        // callCase_ returns nothing, so "Done" says that the call was passed on, not that the host
        // took it.
        callCase_(name);
        return text(kDoneText);
    }
    return text(kErrorText);
}

std::string TCaseRequests::caseList() const {
    // Only the file's name is taken from the host's path; the folder is the one given to the
    // constructor.
    const auto cases = readCases(caseFolder_ / hostpaths::caseFile({}).filename());
    if (cases.empty()) return "{}";
    std::string out = "{[";
    for (size_t i = 0; i < cases.size(); ++i) {
        if (i > 0) out += ',';
        out += '"';
        // Escaping byte by byte keeps UTF-8 whole, since the bytes of longer characters are all
        // above 0x7F. The names Wall and A"B give {["Wall","A\"B"]}.
        for (const char c : platform::toUtf8(cases[i].CaseName_pc16)) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]}";
}

std::optional<std::filesystem::path> TCaseRequests::thumbnailOf(const std::string& name) const {
    const viewers::TVideoPreviewCaseSet set(caseFolder_ / hostpaths::caseFile({}).filename());
    // The first case with the name wins when several share it. An unknown name and a missing
    // thumbnail both give nullopt, so picture() answers "No BMP" to either.
    for (const auto& c : readCases(set.CaseSetFile_s16p()))
        if (platform::toUtf8(c.CaseName_pc16) == name)
            return confinedFile(caseFolder_, set.ThumbnailFile(c.Head_r.ID_u64).filename().string());
    return std::nullopt;
}

RHttpAnswer TCaseRequests::picture(const std::string& name, bool asPage) const {
    const auto file = thumbnailOf(name);
    if (!file) return text(kNoPictureText);
    if (!asPage) return fileAnswer(*file, mimeTypeOf(*file));
    auto a = fileAnswer(*file, mimeTypeOf(*file) + std::string(kCharset));
    a.headers.emplace_back("Content-Disposition", inlineDisposition(name + ".bmp"));
    return a;
}

RHttpAnswer TCaseRequests::staticFile(std::string_view method, const std::string& document) const {
    const auto file = confinedFile(htmlFolder_, document);
    if (!file) return text(kErrorText);
    // Type and offered name come from the path asked for, not from the file a link leads to.
    const std::filesystem::path asked(document);
    if (method == "HEAD") return fileAnswer(*file, mimeTypeOf(asked));
    const bool script = lowered(asked.extension().string()) == ".js";
    auto a = fileAnswer(*file, script ? "application/x-javascript;Charset=UTF-8" : mimeTypeOf(asked) + std::string(kCharset));
    a.headers.emplace_back("Content-Disposition", inlineDisposition(asked.filename().string()));
    return a;
}

}  // namespace casecaller
