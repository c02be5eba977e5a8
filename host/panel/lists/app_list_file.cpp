/*
 * Converts the program list between file lines, RAppProgram records and the message for the
 * control server. Decoding and encoding share one field order, the id and then the four texts, so
 * a change to one side must be made on the other.
 */
#include "host/panel/lists/app_list_file.h"

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/panel/lists/utf16_lines.h"

namespace panel {

std::vector<RAppProgram> decodeAppFile(std::span<const uint8_t> bytes, const std::function<uint64_t()>& newId) {
    const auto lines = utf16Lines(bytes);
    std::vector<RAppProgram> programs;
    // The bound tests a whole group, so lines[k + 4] exists: with 12 lines the groups start at 0
    // and 5, and k = 10 ends the loop because 15 > 12.
    for (size_t k = 0; k + kAppLines <= lines.size(); k += kAppLines) {
        RAppProgram p;
        const auto id = unsignedOf<uint64_t>(lines[k]);
        p.ID_u64 = id ? *id : newId();
        p.Name_s16 = lines[k + 1];
        p.EXE_s16 = lines[k + 2];
        p.Param_s16 = lines[k + 3];
        p.AlarmContent_s16 = lines[k + 4];
        programs.push_back(std::move(p));
    }
    return programs;
}

std::vector<uint8_t> encodeAppFile(std::span<const RAppProgram> programs) {
    std::vector<uint8_t> out;
    for (const auto& p : programs) {
        appendUtf16Line(out, fromAscii(std::to_string(p.ID_u64)));
        for (const auto* text : {&p.Name_s16, &p.EXE_s16, &p.Param_s16, &p.AlarmContent_s16})
            appendUtf16Line(out, *text);
    }
    return out;
}

std::vector<uint8_t> appListMessage(std::span<const RAppProgram> programs) {
    common::ByteWriter body;
    for (const auto& p : programs) {
        body.u64(p.ID_u64);
        for (const auto* text : {&p.Name_s16, &p.EXE_s16, &p.Param_s16, &p.AlarmContent_s16})
            writeCountedString(body, *text);
    }
    // Built after the body, because the head carries the total length, its own size included.
    RMessageHead_Head head = makeHead(kMainQuery, kSubAppList, kComponentHost, kComponentControlServer,
                                      static_cast<uint32_t>(kMessageHeadSize + body.data().size()));
    head.Value_n32 = static_cast<int32_t>(programs.size());
    common::ByteWriter m;
    head.writeTo(m);
    m.bytes(body.data());
    return m.take();
}

}  // namespace panel
