#pragma once
// The pages shown without scroll bars: HS/URLL.ifm, UTF-16LE without a byte
// order mark, one URL per line, each ended by CR LF; compared exactly.
#include <filesystem>
#include <string>
#include <vector>

namespace webplayer {

class THiddenScrollList {
public:
    explicit THiddenScrollList(std::filesystem::path file) : file_(std::move(file)) {}
    // A last line without its line break is not taken.
    std::vector<std::u16string> read() const;
    bool contains(const std::u16string& url) const;
    bool add(const std::u16string& url);
    bool remove(const std::u16string& url);

private:
    bool write(const std::vector<std::u16string>& urls) const;
    std::filesystem::path file_;
};

}  // namespace webplayer
