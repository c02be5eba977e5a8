#include "controlserver/start/case_call.h"

#include <cctype>
#include <limits>

#include "common/base/message.h"

namespace casecall {
namespace {

std::string normalised(std::string_view element) {
    std::string out;
    out.reserve(element.size());
    for (const char c : element) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) continue;
        out.push_back(static_cast<char>(std::toupper(u)));
    }
    return out;
}

// Decimal digits with an optional sign; -1 for anything else or an overflow.
int decimalOrMinusOne(std::string_view digits) {
    if (digits.empty()) return -1;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return -1;
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int32_t>::max()) return -1;
    }
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

int caseNumberOfElement(std::string_view element) {
    const std::string text = normalised(element);
    if (text.size() < kCaseCallPrefix.size() + 1 || !text.starts_with(kCaseCallPrefix) || text.back() != '>')
        return -1;
    const std::string_view digits(text.data() + kCaseCallPrefix.size(),
                                  text.size() - kCaseCallPrefix.size() - 1);
    return decimalOrMinusOne(digits);
}

std::optional<int> caseNumberOfDatagram(std::string_view datagram) {
    if (datagram.empty() || datagram.front() != '<' || datagram.back() != '>') return std::nullopt;
    return caseNumberOfElement(datagram);
}

std::vector<int> CaseCallStream::feed(std::string_view text) {
    std::vector<int> cases;
    leftover_.append(text);
    if (leftover_.size() < kShortestElement) return cases;
    std::string_view rest(leftover_);
    std::string keep;
    for (;;) {
        const size_t open = rest.find('<');
        if (open == std::string_view::npos) break;
        rest.remove_prefix(open);
        const size_t close = rest.find('>');
        if (close == std::string_view::npos) {
            if (rest.size() < kLeftoverLimit) keep.assign(rest);
            break;
        }
        cases.push_back(caseNumberOfElement(rest.substr(0, close + 1)));
        rest.remove_prefix(close + 1);
    }
    leftover_ = std::move(keep);
    return cases;
}

std::optional<std::vector<uint8_t>> caseCallMessage(int caseNumber) {
    if (caseNumber <= 0 || caseNumber - 1 > std::numeric_limits<int16_t>::max()) return std::nullopt;
    auto head = makeHead(kMainCommand, 515, kComponentControlServer, kComponentHost, kMessageHeadSize,
                         kVersionServerAndPlayers);
    head.Head_r.Kind_u8 = 100;
    head.Value_n16 = static_cast<int16_t>(caseNumber - 1);
    return head.bytes();
}

}  // namespace casecall
