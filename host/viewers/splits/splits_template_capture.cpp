/*
 * Copies the identity, parent link, kind and split rectangles of the current viewers into a
 * template and appends it to a file. makeSplitsTemplate only builds the value, so
 * CreateSplitsTemplate can stop before touching the file when there is nothing to save.
 */
#include "host/viewers/splits/splits_template_capture.h"

#include "host/viewers/geometry/background.h"
#include "host/viewers/viewer/window_viewer.h"
#include "host/viewers/face/window_viewer_face.h"

namespace viewers {

std::optional<RTemplate_SplitsPadInfo> makeSplitsTemplate(const std::vector<TWindowViewer*>& viewers,
                                                          uint32_t templateId, const TRect& workArea) {
    RTemplate_SplitsPadInfo t;
    t.TemplateID_u32 = templateId;
    // The casts keep the fraction: 3840 x 1080 gives about 3.56, where integer division would give
    // 3.
    t.WHScal_f64 = workArea.Height() > 0 ? double(workArea.Width()) / double(workArea.Height()) : 0.0;
    for (const TWindowViewer* v : viewers) {
        if (!v) continue;
        RTemplate_SplitInfoNode n;
        n.ParentID_u64 = v->ParentID_u64p();
        n.ID_u64 = v->ID_u64p();
        n.ManualCreate_b8 = v->ManualCreate_b8p();
        n.Rect_r = v->WindowRect_Split_rp();
        n.FRect_r = v->FRect_Split_rp();
        t.Splits.push_back(n);
    }
    // Null entries were skipped, so a list of nothing but nulls also ends here.
    if (t.Splits.empty()) return std::nullopt;
    return t;
}

bool CreateSplitsTemplate(const TWindowViewerFace& face, const TBackground& background,
                          const std::filesystem::path& file, uint32_t templateId) {
    const auto t = makeSplitsTemplate(face.WindowViewerList_tp(), templateId, background.MaxBoundsRect_rp());
    return t && AppendSplitsTemplate(file, *t);
}

}  // namespace viewers
