#pragma once
// Case calls from outside control equipment: 8-bit text elements
// "<CMD:CALL_CASE_n>" (n the 1-based case number) arriving on the external
// control ports and on a serial line, and the message that asks the host to
// show the case.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casecall {

constexpr std::string_view kCaseCallPrefix = "<CMD:CALL_CASE_";
// The shortest complete element, "<CMD:CALL_CASE_1>".
constexpr size_t kShortestElement = 17;
// An unfinished element is kept only while shorter than this; longer text
// without a '>' is noise and dropped.
constexpr size_t kLeftoverLimit = 36;

// The case number of one element taken whole: upper-cased, blanks removed, the
// prefix, then decimal digits and the final '>'. -1 for any other text.
int caseNumberOfElement(std::string_view element);

// A datagram is exactly one element: it must start with '<' and end with '>'.
// nullopt for anything else; the number may still be -1 (bad digits) or 0.
std::optional<int> caseNumberOfDatagram(std::string_view datagram);

// Collects a byte stream (a TCP connection, a serial line) and takes the
// complete elements out of it. Text before a '<' is dropped.
class CaseCallStream {
public:
    // The case numbers of the complete elements, in order (bad ones give -1).
    std::vector<int> feed(std::string_view text);
    const std::string& leftover() const { return leftover_; }
    // For owners that keep the leftover themselves (a connection's own field).
    void setLeftover(std::string text) { leftover_ = std::move(text); }

private:
    std::string leftover_;
};

// The 24-byte call of case n (1-based) to the host: SubType 515 with
// Value_n16 = n - 1. nullopt for n of 0 or less, or beyond what Value_n16 holds.
std::optional<std::vector<uint8_t>> caseCallMessage(int caseNumber);

}  // namespace casecall
