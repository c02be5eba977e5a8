/*
 * Wraps one pugixml document and a cursor into it. A load puts the cursor on the root element,
 * moveTo shifts it, and the readers work from wherever it stands. Nodes given out refer into the
 * document, so they last only until the next load or the reader's end.
 */
#include "libs/camera/util/xml_reader.h"

namespace camsdk {

bool XmlReader::loadText(std::string_view text) {
    current_ = {};
    return document_.load_buffer(text.data(), text.size()) && moveToRoot();
}

bool XmlReader::loadFile(const std::filesystem::path& file) {
    current_ = {};
    return document_.load_file(file.c_str()) && moveToRoot();
}

// Steps start at the document, not at current_, and take the first child of each name; extra
// slashes are skipped, so "//Root/Soft/" equals "/Root/Soft".
bool XmlReader::moveTo(std::string_view path) {
    pugi::xml_node node = document_;
    size_t at = 0;
    while (at < path.size()) {
        if (path[at] == '/') {
            ++at;
            continue;
        }
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string step(path.substr(at, end - at));
        node = node.child(step.c_str());
        if (!node) return false;
        at = end;
    }
    // A path that is empty or only slashes took no step and names no element.
    if (node == document_) return false;
    current_ = node;
    return true;
}

bool XmlReader::moveToRoot() {
    current_ = document_.document_element();
    return static_cast<bool>(current_);
}

std::string XmlReader::name() const { return current_.name(); }

std::optional<std::string> XmlReader::attribute(const char* name) const { return attributeOf(current_, name); }

std::optional<std::string> XmlReader::attributeOf(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::vector<pugi::xml_node> XmlReader::children(const char* name) const {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node child = current_.child(name); child; child = child.next_sibling(name)) out.push_back(child);
    return out;
}

}  // namespace camsdk
