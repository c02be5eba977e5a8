#include "players/web/webplayer/hidden_scroll_list.h"

#include <algorithm>

#include "platform/files.h"

namespace webplayer {

namespace {
constexpr size_t kListMax = 16 * 1024 * 1024;
}

std::vector<std::u16string> THiddenScrollList::read() const {
    const auto r = platform::readFile(file_, kListMax);
    std::vector<std::u16string> out;
    if (r.status != platform::FileRead::Status::Read) return out;
    std::u16string text;
    for (size_t i = 0; i + 1 < r.bytes.size(); i += 2) text += static_cast<char16_t>(r.bytes[i] | (r.bytes[i + 1] << 8));
    size_t from = 0;
    for (size_t end; (end = text.find(u"\r\n", from)) != std::u16string::npos; from = end + 2)
        out.push_back(text.substr(from, end - from));
    return out;
}

bool THiddenScrollList::contains(const std::u16string& url) const {
    const auto all = read();
    return std::find(all.begin(), all.end(), url) != all.end();
}

bool THiddenScrollList::write(const std::vector<std::u16string>& urls) const {
    if (platform::makeFolders(file_.parent_path()) != 0) return false;
    std::vector<uint8_t> bytes;
    for (const auto& u : urls)
        for (char16_t c : u + u"\r\n") {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(static_cast<uint8_t>(c >> 8));
        }
    return platform::replaceFile(file_, bytes) == 0;
}

bool THiddenScrollList::add(const std::u16string& url) {
    auto all = read();
    if (std::find(all.begin(), all.end(), url) != all.end()) return true;
    all.push_back(url);
    return write(all);
}

bool THiddenScrollList::remove(const std::u16string& url) {
    auto all = read();
    const auto before = all.size();
    std::erase(all, url);
    return all.size() == before || write(all);
}

}  // namespace webplayer
