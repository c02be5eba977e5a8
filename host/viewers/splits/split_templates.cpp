/*
 * Converts split templates to and from a flat byte layout and keeps them in a file that grows by
 * whole rewrites. Loading reads the file under a size cap and decodes it record by record, while
 * appending leaves the stored bytes undecoded and encodes the new template behind them. writeNode
 * and readNode must agree field for field, because nothing in the data marks where a node starts.
 */
#include "host/viewers/splits/split_templates.h"

#include <system_error>

#include "common/base/record_store.h"

namespace viewers {
namespace {

const platform::Log& templateLog() {
    static const platform::Log log{"templates"};
    return log;
}

constexpr size_t kMaxTemplateFileBytes = 16u << 20;

// The fields ahead of the fractions take 8 + 8 + 8 + 16 = 40 bytes and the tail 8, which leaves 32
// for the fractions in a node of kSplitInfoNodeSize.
void writeNode(common::ByteWriter& w, const RTemplate_SplitInfoNode& n) {
    w.u64(n.ParentID_u64);
    w.u64(n.ID_u64);
    w.u8(n.ManualCreate_b8 ? 1 : 0);
    w.zeros(7);
    w.i32(n.Rect_r.Left);
    w.i32(n.Rect_r.Top);
    w.i32(n.Rect_r.Right);
    w.i32(n.Rect_r.Bottom);
    writeCoordinateRect(w, n.FRect_r);
    w.zeros(8);  // chain pointer slot and padding
}

std::optional<RTemplate_SplitInfoNode> readNode(common::ByteReader& r) {
    RTemplate_SplitInfoNode n;
    n.ParentID_u64 = r.u64();
    n.ID_u64 = r.u64();
    n.ManualCreate_b8 = r.u8() != 0;
    r.skip(7);
    n.Rect_r.Left = r.i32();
    n.Rect_r.Top = r.i32();
    n.Rect_r.Right = r.i32();
    n.Rect_r.Bottom = r.i32();
    const auto fractions = readCoordinateRect(r);
    // The tail is skipped before the result is judged, so a node with rejected fractions still
    // leaves the reader at the next node.
    r.skip(8);
    if (!fractions || r.failed()) return std::nullopt;
    n.FRect_r = *fractions;
    return n;
}

}  // namespace

void encodeSplitsTemplate(common::ByteWriter& w, const RTemplate_SplitsPadInfo& t) {
    w.u32(t.TemplateID_u32);
    w.i32(static_cast<int32_t>(t.Splits.size()));
    w.f64(t.WHScal_f64);
    w.zeros(8);  // chain head slot and padding
    for (const auto& node : t.Splits) writeNode(w, node);
}

std::vector<RTemplate_SplitsPadInfo> decodeSplitsTemplates(std::span<const uint8_t> file,
                                                           const std::string& name, const platform::Log& log) {
    std::vector<RTemplate_SplitsPadInfo> templates;
    common::ByteReader r{file};
    while (r.remaining() >= kSplitsPadInfoSize) {
        const size_t at = r.offset();
        RTemplate_SplitsPadInfo t;
        t.TemplateID_u32 = r.u32();
        const int32_t count = r.i32();
        t.WHScal_f64 = r.f64();
        r.skip(8);
        // The sign is tested before the cast, which would turn a negative count into a huge one.
        // Dividing the bytes left avoids multiplying an unchecked count: with 160 bytes left, 160
        // / 80 allows 2 nodes and a count of 3 ends the reading.
        if (count < 0 || static_cast<size_t>(count) > r.remaining() / kSplitInfoNodeSize) {
            log.warn("%s: template %u at %zu claims %d viewers, %zu bytes left; reading ends", name.c_str(),
                     t.TemplateID_u32, at, count, r.remaining());
            return templates;
        }
        bool whole = true;
        // The loop goes on after a bad node, since the next template starts only behind the last
        // node of this one. A count of 0 is valid and keeps a template without nodes.
        for (int32_t i = 0; i < count; ++i) {
            auto node = readNode(r);
            whole = whole && node.has_value();
            if (node) t.Splits.push_back(*node);
        }
        if (whole)
            templates.push_back(std::move(t));
        else
            log.warn("%s: template %u at %zu holds a rectangle that is not a number, dropped", name.c_str(),
                     t.TemplateID_u32, at);
    }
    if (r.remaining() > 0)
        log.warn("%s: %zu bytes after the last whole template ignored", name.c_str(), r.remaining());
    return templates;
}

std::vector<RTemplate_SplitsPadInfo> LoadTemplates(const std::filesystem::path& file) {
    // A failed read gives the same empty list as a missing file; AppendSplitsTemplate has to tell
    // the two apart.
    const auto bytes = common::readRecordFile(file, kMaxTemplateFileBytes, templateLog());
    if (!bytes) return {};
    return decodeSplitsTemplates(*bytes, file.string(), templateLog());
}

bool AppendSplitsTemplate(const std::filesystem::path& file, const RTemplate_SplitsPadInfo& t) {
    auto bytes = common::readRecordFile(file, kMaxTemplateFileBytes, templateLog());
    std::error_code ec;
    if (!bytes && std::filesystem::exists(file, ec)) return false;  // never overwrite what we could not read
    std::vector<uint8_t> out = bytes ? std::move(*bytes) : std::vector<uint8_t>{};
    common::ByteWriter w{out};
    encodeSplitsTemplate(w, t);
    return common::writeRecordFile(file, out, templateLog());
}

// The first match wins when an ID occurs twice. The result points into the caller's storage and is
// valid only as long as that is.
const RTemplate_SplitsPadInfo* GetTemplateInfo(std::span<const RTemplate_SplitsPadInfo> templates, uint32_t id) {
    for (const auto& t : templates)
        if (t.TemplateID_u32 == id) return &t;
    return nullptr;
}

}  // namespace viewers
