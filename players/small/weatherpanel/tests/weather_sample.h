#pragma once
// A weather service answer as the panel expects it: 23 items, each with the
// separators its labels are cut at.
#include <string>
#include <vector>

namespace weather::sample {

inline std::vector<std::string> items(const std::string& city = "北京") {
    return {"直辖市", city, "54511", "54511.jpg", "2026-12-31 20:15:00", "-8℃/2℃", "12月31日 晴", "北风3-4级",
            "0.gif", "0.gif", "今日天气实况：气温：-3℃；风向/风力：北风 2级；湿度：45%；紫外线强度：弱。",
            "空气质量：良。", "-10℃/0℃", "1月1日 多云", "北风2级", "1.gif", "1.gif", "-9℃/1℃", "1月2日 阴",
            "无持续风向微风", "2.GIF", "2.gif", "城市简介"};
}

inline std::string xml(const std::vector<std::string>& items) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ArrayOfString>\n";
    for (const auto& item : items) out += "  <string>" + item + "</string>\n";
    return out + "</ArrayOfString>\n";
}

}  // namespace weather::sample
