// lggmake <texts.tsv> <LGG.llb>: compiles the project's text table into the
// language library that the language manager reads. Run by the build.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/config/lgg_format.h"
#include "platform/files.h"
#include "tools/lggmake/text_table.h"

namespace {

// 16 << 20 is 16,777,216 bytes, that is 16 MiB, the limit handed to readFile.
constexpr size_t kMaxTableBytes = 16u << 20;

// The index ties both sides together: entry 0 of kLibraryLanguages takes the first text of each
// row, entry 1 the second. Reordering one without the other would put texts under the wrong
// language.
std::vector<common::lgg::LanguageSource> languagesOf(const lggmake::TextTable& table) {
    std::vector<common::lgg::LanguageSource> languages;
    for (size_t column = 0; column < std::size(lggmake::kLibraryLanguages); ++column) {
        const auto& l = lggmake::kLibraryLanguages[column];
        languages.push_back({l.id, std::u16string(l.name), std::u16string(l.nameCn),
                             std::u16string(l.memo), lggmake::itemsOf(table, column)});
    }
    return languages;
}

}  // namespace

// The output is written as the last step, so a table that cannot be read or parsed leaves an
// existing library as it was. The exit status is 2 for wrong usage and 1 for a failure.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <texts.tsv> <LGG.llb>\n", argv[0]);
        return 2;
    }
    const auto in = platform::readFile(argv[1], kMaxTableBytes);
    if (in.status != platform::FileRead::Status::Read) {
        std::fprintf(stderr, "%s: cannot read the text table\n", argv[1]);
        return 1;
    }
    std::string fault;
    // Passing the language count makes the parser refuse rows with more or fewer texts, which
    // keeps the column lookup in itemsOf within range.
    const auto table = lggmake::parseTextTable({reinterpret_cast<const char*>(in.bytes.data()), in.bytes.size()}, std::size(lggmake::kLibraryLanguages), &fault);
    if (!table) {
        std::fprintf(stderr, "%s: %s\n", argv[1], fault.c_str());
        return 1;
    }
    const common::lgg::RLanguageHeadHead head{0, u"1.0", u"Language library", u"Display wall"};
    const auto library = common::lgg::buildLibrary(head, languagesOf(*table));
    // A result other than 0 is an error number, which strerror turns into text.
    if (const int error = platform::replaceFile(argv[2], library)) {
        std::fprintf(stderr, "%s: cannot write: %s\n", argv[2], std::strerror(error));
        return 1;
    }
    return 0;
}
