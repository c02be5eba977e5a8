#pragma once
// Byte fixtures of the editor's messages, written out by hand so that a
// builder that moves a field fails against them.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace editor_test {

inline std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

inline std::string toHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i) s += ' ';
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Login id 0x1122334455667788, viewer 0x0000000A000000B0, viewer rectangle
// (100, 50)-(1060, 590).
inline const std::string kStreamRequest =
    "57 4B 20 00 38 00 00 00 01 02 29 02 00 00 3F 75 3E 75 00 00 00 00 00 00 "
    "88 77 66 55 44 33 22 11 B0 00 00 00 0A 00 00 00 "
    "64 00 00 00 32 00 00 00 24 04 00 00 4E 02 00 00";
// Range id 0x0102030405060708.
inline const std::string kStreamEnd =
    "57 4B 20 00 20 00 00 00 00 02 2A 02 00 00 3F 75 3E 75 00 00 00 00 00 00 "
    "08 07 06 05 04 03 02 01";
// A right-button down at host (580, 320) on a 480 x 270 panel, Shift held,
// viewer of a web page (kind 2, sub kind 0x0103 of which the low byte goes).
inline const std::string kMouseDown =
    "57 4B 20 00 48 00 00 00 00 02 2B 02 00 00 3F 75 3E 75 01 00 00 00 00 00 "
    "88 77 66 55 44 33 22 11 B0 00 00 00 0A 00 00 00 "
    "00 00 00 00 02 03 00 00 00 01 01 00 00 00 00 00 00 00 00 00 E0 01 0E 01 "
    "44 02 00 00 40 01 00 00";
// A wheel of -120 at the same point: button 2, delta in the head and the body.
inline const std::string kMouseWheel =
    "57 4B 20 03 48 00 00 00 00 02 2B 02 00 00 3F 75 3E 75 00 00 88 FF FF FF "
    "88 77 66 55 44 33 22 11 B0 00 00 00 0A 00 00 00 "
    "03 00 00 00 02 03 00 00 00 02 00 00 88 FF FF FF 00 00 00 00 E0 01 0E 01 "
    "44 02 00 00 40 01 00 00";
// Key-down of F1 (0x70) with Control.
inline const std::string kKeyDown =
    "57 4B 20 00 38 00 00 00 00 02 2C 02 00 00 3F 75 3E 75 70 00 00 00 00 00 "
    "88 77 66 55 44 33 22 11 B0 00 00 00 0A 00 00 00 "
    "00 00 00 00 02 03 00 00 00 00 00 00 70 00 04 00";
// Viewer 0x0000000A000000B0 on the control link.
inline const std::string kSlidePrevious =
    "57 4B 20 00 30 00 00 00 00 02 F2 02 01 00 3F 75 3E 75 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00";
inline const std::string kSlideNext =
    "57 4B 20 00 30 00 00 00 00 02 F3 02 01 00 3F 75 3E 75 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00";
inline const std::string kSlideSelect3 =
    "57 4B 20 00 30 00 00 00 00 02 F4 02 01 00 3F 75 3E 75 03 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00";
// Zoom out of an Excel document: -20, 30021, the multi-host console's sender.
inline const std::string kExcelZoomOut =
    "57 4B 20 00 30 00 00 00 00 02 F5 02 01 00 43 75 3E 75 EC FF 45 75 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00";
// Press of page button 5 and release of button 8.
inline const std::string kWebPress5 =
    "57 4B 20 00 30 00 00 00 00 02 05 02 01 00 3F 75 3E 75 05 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00";
inline const std::string kWebRelease8 =
    "57 4B 20 01 30 00 00 00 00 02 05 02 01 00 3F 75 3E 75 08 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00";
// Refresh with the address "ab": 52 + 2 x 2 bytes.
inline const std::string kWebRefreshAb =
    "57 4B 20 01 38 00 00 00 00 02 05 02 01 00 3F 75 3E 75 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00 "
    "06 00 61 00 62 00 00 00";
inline const std::string kWebRefreshEmpty =
    "57 4B 20 01 34 00 00 00 00 02 05 02 01 00 3F 75 3E 75 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 B0 00 00 00 0A 00 00 00 "
    "02 00 00 00";

}  // namespace editor_test
