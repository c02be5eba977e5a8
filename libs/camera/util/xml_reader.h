#pragma once
// The SDK's XML reader in the form its users need: load a text or a file,
// move to an element by path, read its attributes, walk its children.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace camsdk {

class XmlReader {
public:
    bool loadText(std::string_view text);
    bool loadFile(const std::filesystem::path& file);
    // "/Root/Soft": from the document; false (position kept) when missing.
    bool moveTo(std::string_view path);
    // The document's root element; false when there is none.
    bool moveToRoot();
    std::string name() const;
    std::optional<std::string> attribute(const char* name) const;
    // The current element's child elements of that name, in document order.
    std::vector<pugi::xml_node> children(const char* name) const;

    static std::optional<std::string> attributeOf(const pugi::xml_node& node, const char* name);

private:
    pugi::xml_document document_;
    pugi::xml_node current_;
};

}  // namespace camsdk
