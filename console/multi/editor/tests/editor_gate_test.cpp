#include <gtest/gtest.h>

#include "console/multi/editor/main_form_editor.h"

namespace console {
namespace {

TEST(EditorGate, OnlyAPlayingViewerOfAnEditableKindOpensAnEditor) {
    const REditorGate web{false, true, true, false, false, 2, 0};
    struct Case {
        const char* name;
        REditorGate gate;
        bool opens;
    };
    auto with = [&](auto change) {
        REditorGate g = web;
        change(g);
        return g;
    };
    const Case cases[] = {
        {"web page", web, true},
        {"office", with([](auto& g) { g.PlayKind_Main_u8 = 3; }), true},
        {"docked window", with([](auto& g) { g.PlayKind_Main_u8 = 4; }), true},
        {"docked application", with([](auto& g) { g.PlayKind_Main_u8 = 254; }), true},
        {"media file", with([](auto& g) { g.PlayKind_Main_u8 = 0; }), false},
        {"picture", with([](auto& g) { g.PlayKind_Main_u8 = 1; }), false},
        {"nothing", with([](auto& g) { g.PlayKind_Main_u8 = 255; }), false},
        {"a device's viewer", with([](auto& g) { g.DevKind_u8 = 1; }), false},
        {"an editor is open", with([](auto& g) { g.EditorOpen_b8 = true; }), false},
        {"no viewer", with([](auto& g) { g.HasViewer_b8 = false; }), false},
        {"not playing", with([](auto& g) { g.Playing_b8 = false; }), false},
        {"cycling", with([](auto& g) { g.Cycling_b8 = true; }), false},
        {"host cycles cases", with([](auto& g) { g.HostCaseCycling_b8 = true; }), false},
    };
    for (const auto& c : cases) EXPECT_EQ(mayOpenEditor(c.gate), c.opens) << c.name;
}

}  // namespace
}  // namespace console
