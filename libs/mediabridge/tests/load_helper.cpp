// Loads the library named by its first argument and writes the file of every
// object then in the process to the file named by its second, one a line, so
// that a test sees where the loader found the library's dependencies.
//
//   mediabridge_load_helper <library> <list file>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    if (!::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL)) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "%s\n", why ? why : "dlopen failed");
        return 3;
    }
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out) return 4;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* file) {
            std::fprintf(static_cast<std::FILE*>(file), "%s\n", info->dlpi_name);
            return 0;
        },
        out);
    return std::fclose(out) == 0 ? 0 : 4;
}
