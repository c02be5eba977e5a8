#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/socketdemo/demo.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: socketdemo serve|call [--group IP] [--group-port N] [--udp N] [--tcp N]\n"
                 "                  [--reply-port N] [--bytes N] [--timeout MS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    socketdemo::Options options;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        const auto number = [&] { return static_cast<uint32_t>(std::strtoul(value, nullptr, 10)); };
        if (flag == "--group") options.group = value;
        else if (flag == "--group-port") options.groupPort = static_cast<uint16_t>(number());
        else if (flag == "--udp") options.udpPort = static_cast<uint16_t>(number());
        else if (flag == "--tcp") options.tcpPort = static_cast<uint16_t>(number());
        else if (flag == "--reply-port") options.replyPort = static_cast<uint16_t>(number());
        else if (flag == "--bytes") options.bytes = number();
        else if (flag == "--timeout") options.timeoutMs = number();
        else return usage();
    }
    if (!std::strcmp(argv[1], "serve")) return socketdemo::serve(options);
    if (!std::strcmp(argv[1], "call")) return socketdemo::call(options);
    return usage();
}
