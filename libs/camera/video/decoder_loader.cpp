/*
 * Turns a card code into a plug-in's VideoFactory. A list is read from XML on first use, and a
 * plug-in is opened only when its card is asked for or scanned; later calls reuse the factory. The
 * public methods take the list's mutex, while loadList(), load() and unload() count on the caller
 * holding it. After releaseHardware() the next hardware call reads the file again.
 */
#include "libs/camera/video/decoder_loader.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "libs/camera/util/logger.h"
#include "libs/camera/util/xml_reader.h"

namespace camvideo {
namespace {
constexpr const char* kListFile = "KQDecode.xml";
}

uint32_t cardCode(std::string_view id) {
    if (id.size() < 4) id = "NONE";
    return CAM_FOURCC(id[0], id[1], id[2], id[3]);
}

// Low byte first: 0x454E4F4E gives 4E 4F 4E 45, the text "NONE".
std::string cardText(uint32_t card) {
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(card >> (8 * i));
    return text;
}

DecoderLoader::DecoderLoader(std::filesystem::path folder, std::string defaultPlugin)
    : folder_(std::move(folder)), defaultPlugin_(std::move(defaultPlugin)) {}

DecoderLoader::~DecoderLoader() = default;  // plug-ins stay loaded for the life of the process

bool DecoderLoader::loadList(List& list, bool soft) {
    camsdk::XmlReader xml;
    // By its full path: the loader never changes the process's current folder.
    const std::filesystem::path file = folder_ / kListFile;
    if (!xml.loadFile(file)) {
        CAM_ERR("装载KQDecode.xml失败，可能是文件不存在或是语法错误 [%s]", file.c_str());
        return false;
    }
    if (!xml.moveTo(soft ? "/Root/Soft" : "/Root/Hard")) {
        CAM_ERR("%s: no %s list", file.c_str(), soft ? "/Root/Soft" : "/Root/Hard");
        return false;
    }
    for (const auto& node : xml.children("DecodeSdk")) {
        const uint32_t card = cardCode(camsdk::XmlReader::attributeOf(node, "ID").value_or(""));
        std::string dir = camsdk::XmlReader::attributeOf(node, "Path").value_or("");
        std::replace(dir.begin(), dir.end(), '\\', '/');
        const std::string name = camsdk::XmlReader::attributeOf(node, "FileName").value_or("");
        Entry entry;
        entry.soft = soft;
        entry.path = folder_ / dir / name;
        std::error_code ec;
        // An absolute Path replaces folder_, as operator/ does. Whenever the result is no regular
        // file, the plug-in is expected directly in folder_; with ec a failed lookup does not
        // throw.
        if (!std::filesystem::is_regular_file(entry.path, ec)) entry.path = folder_ / name;
        list.entries[card] = std::move(entry);
        if (!soft) list.order.push_back(card);
    }
    return true;
}

bool DecoderLoader::load(Entry& entry, uint32_t card) {
    // An open handle implies a factory, since a plug-in that made none is unloaded below, so a
    // repeated call just reuses it.
    if (entry.handle) return entry.factory != nullptr;
    // Plug-ins find what they need beside them through their $ORIGIN run path.
    entry.handle = ::dlopen(entry.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!entry.handle) {
        const char* why = ::dlerror();
        CAM_ERR("LoadLibrary() error[%d], [%s]: %s", errno, entry.path.c_str(), why ? why : "");
        return false;
    }
    auto create = reinterpret_cast<CreateVideoFactoryFn>(::dlsym(entry.handle, "CreateVideoFactory"));
    if (create) create(&entry.factory);
    if (!entry.factory) {
        CAM_ERR("%s: no factory from CreateVideoFactory, card [%s]", entry.path.c_str(), cardText(card).c_str());
        unload(entry);
        return false;
    }
    return true;
}

// The factory goes before dlclose because its destroy function lives in the library. Software
// plug-ins and the default one stay mapped, but their entry is cleared all the same, so the next
// load() opens them again and asks for a new factory.
void DecoderLoader::unload(Entry& entry) {
    if (!entry.handle) return;
    if (auto destroy = reinterpret_cast<DestroyVideoFactoryFn>(::dlsym(entry.handle, "DestroyVideoFactory")))
        if (entry.factory) destroy(&entry.factory);
    const bool keep = entry.soft || strcasecmp(entry.path.filename().c_str(), defaultPlugin_.c_str()) == 0;
    if (!keep) ::dlclose(entry.handle);
    entry.handle = nullptr;
    entry.factory = nullptr;
}

VideoFactory* DecoderLoader::factory(uint32_t card, bool soft) {
    List& list = soft ? soft_ : hard_;
    std::lock_guard lock(list.mutex);
    // The software list never fills order, so only its entries are tested.
    if ((list.entries.empty() || (!soft && list.order.empty())) && !loadList(list, soft)) return nullptr;
    auto it = list.entries.find(card);
    if (it == list.entries.end()) {
        CAM_ERR("xml里没有对应卡[%s]的dll", cardText(card).c_str());
        return nullptr;
    }
    if (!load(it->second, card)) {
        CAM_ERR("加载dll[%s]失败， 对应卡类型为[%s]", it->second.path.c_str(), cardText(card).c_str());
        return nullptr;
    }
    return it->second.factory;
}

// Tries the cards in file order and stops at the first whose InitHardware answers nonzero. That
// plug-in stays loaded, so factory() with the reported code returns the same object. One that
// cannot be loaded is not marked and gets another try at the next scan.
bool DecoderLoader::scanHardware(uint32_t* card) {
    std::lock_guard lock(hard_.mutex);
    if ((hard_.entries.empty() || hard_.order.empty()) && !loadList(hard_, false)) return false;
    for (const uint32_t code : hard_.order) {
        auto it = hard_.entries.find(code);
        if (it == hard_.entries.end() || it->second.failed) continue;
        Entry& entry = it->second;
        if (!load(entry, code)) {
            CAM_ERR("加载dll[%s]失败， 对应卡类型为[%s]", entry.path.c_str(), cardText(code).c_str());
            continue;
        }
        if (entry.factory->ops->InitHardware && entry.factory->ops->InitHardware(entry.factory) != 0) {
            if (card) *card = code;
            return true;
        }
        // The mark goes only when releaseHardware() drops the entry; factory() does not look at
        // it.
        entry.failed = true;
        CAM_ERR("卡类型为[%s]硬解码卡没有初始化成功", cardText(code).c_str());
        unload(entry);
    }
    return false;
}

// Factories obtained from the hardware list must be out of use by now, as their plug-ins' destroy
// function is called on them.
void DecoderLoader::releaseHardware() {
    std::lock_guard lock(hard_.mutex);
    // Clearing the map alone would lose the handles without closing them.
    for (auto& [code, entry] : hard_.entries) unload(entry);
    hard_.entries.clear();
    hard_.order.clear();
}

}  // namespace camvideo
