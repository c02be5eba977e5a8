// Stands in for camwatch, the outside program that finds and plays the
// cameras: started by the host with "qvrcamwatch_<id>;<id>;0;<device file>;",
// it logs in (9/6000 with its id), reports every device of the file online
// and one more camera found on the network, reloads on 855, draws a striped
// pattern into the window that 853 names and stops on 854. What it does goes
// to camwatch.log beside it, a line per event.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/udp_client.h"
#include "host/contents/video_device_manager.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/secret_store.h"
#include "platform/text.h"
#include "platform/window_painter.h"

namespace {
namespace fs = std::filesystem;
using namespace contents;

constexpr uint16_t kHostPort = 36963;
constexpr uint32_t kNewCameraIp = 0x0A0A0A0A;

// An empty field between two semicolons is kept, but a line's closing semicolon adds none:
// "qvrcamwatch_5;5;0;/tmp/d;" gives four fields, with the id at index 1 and the device file at 3.
// A path that holds a semicolon would be split.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, ';');) out.push_back(f);
    return out;
}

struct Camwatch {
    uint64_t id = 0;
    fs::path deviceFile;
    std::ofstream log;
    TClientSocket_UDP socket;
    std::unique_ptr<platform::WindowPainter> painter;

    // Flushed per line because the log is read while this process still runs, and the process may
    // be ended by pid before its stream closes.
    void note(const std::string& line) {
        log << line << '\n';
        log.flush();
    }
    // The size in the head covers head and body together. The count goes into Value_n32 of the
    // same head and stays 0 for messages that carry no list.
    void send(uint16_t subType, uint8_t mainType, const std::vector<uint8_t>& body, int32_t count = 0) {
        auto head = makeHead(mainType, subType, kComponentVideoDevice, kComponentHost,
                             static_cast<uint32_t>(kMessageHeadSize + body.size()));
        head.Value_n32 = count;
        common::ByteWriter w;
        head.writeTo(w);
        w.bytes(body);
        const auto m = w.take();
        socket.SendBuffer("127.0.0.1", kHostPort, m.data(), static_cast<int32_t>(m.size()));
    }
    // Sends the id and takes one datagram as the answer. Only a bare head passes, so its length is
    // the whole check and its fields are not read. On false nothing is noted, and main sends the
    // login again.
    bool logIn() {
        common::ByteWriter body;
        body.u64(id);
        send(6000, kMainForward, body.take());
        std::vector<uint8_t> got(65536);
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from, 2000);
        if (n != static_cast<int32_t>(kMessageHeadSize)) return false;
        note("answer " + std::to_string(id));
        return true;
    }
    // What the file holds, with the passwords this user's key opens.
    void report() {
        // The list stays empty when the file can't be read, holds no more than its head or doesn't
        // decode. The report still goes out then, with the extra camera alone.
        VideoDeviceList list;
        const auto file = platform::readFile(deviceFile, 1 << 24);
        if (file.status == platform::FileRead::Status::Read && file.bytes.size() > kRecordFileHeadSize) {
            common::ByteReader r(file.bytes);
            r.skip(4);
            const uint32_t count = r.u32();
            if (auto decoded = DecodeDeviceData_VideoDevice_Local(
                    count, std::span(file.bytes).subspan(kRecordFileHeadSize)))
                list = std::move(*decoded);
        }
        platform::SecretStore secrets;
        // Only the number of passwords that open is logged, never a password itself.
        int opened = 0;
        for (const auto& d : list)
            if (secrets.open(platform::toUtf8(d->Password_pc16))) ++opened;
        common::ByteWriter states;
        OnlineDeviceList online;
        for (const auto& d : list) {
            // One state takes 16 bytes: 8 for the id, 1 for the state and 7 of zeros. Three
            // devices make a 48-byte body sent with count 3.
            states.u64(d->Head_r.DeviceID_u64);
            states.u8(1);
            states.zeros(7);
            auto o = std::make_unique<RVideoDevice_Online>();
            o->Head_r.IPValue_u32 = d->Head_r.IPValue_u32;
            o->Head_r.Port_u16 = d->Head_r.Port_u16;
            o->Head_r.DeviceKind_e16 = d->Head_r.DeviceKind_e16;
            online.push_back(std::move(o));
        }
        // This camera isn't in the device file, so the online list is one longer than the list of
        // states: two devices in the file give 2 states and 3 online entries.
        auto found = std::make_unique<RVideoDevice_Online>();
        found->Head_r.IPValue_u32 = kNewCameraIp;
        found->Head_r.Port_u16 = 554;
        found->Head_r.DeviceKind_e16 = 3;
        found->Host_pc16 = u"10.10.10.10";
        found->ChanelURLs_pr.push_back({1, 0, 0, u"rtsp://10.10.10.10/main", u"rtsp://10.10.10.10/sub"});
        online.push_back(std::move(found));
        // An empty list sends no states message at all, while the online list is sent in every
        // case because it holds at least the found camera.
        if (!list.empty()) send(kSubDeviceStates, kMainQuery, states.take(), static_cast<int32_t>(list.size()));
        send(kSubOnlineDevices, kMainQuery, EncodeOnlineBody(online), static_cast<int32_t>(online.size()));
        // Noted once the states are out: a test that reads it may play a channel at once.
        note("reload " + std::to_string(list.size()) + " opened " + std::to_string(opened));
    }
    // Does nothing until a start has opened a painter. The size is asked anew on each call, so the
    // pattern follows a window that is resized and a vanished or empty one is passed over.
    void paint() {
        if (!painter) return;
        const auto size = painter->clientSize();
        if (!size || size->width <= 0 || size->height <= 0) return;
        const auto canvas = painter->canvas(size->width, size->height);
        if (!canvas.pixels) return;
        for (int y = 0; y < size->height; ++y) {
            // The stride is counted in bytes, so the row is reached through a byte pointer before
            // it is treated as 32-bit pixels.
            auto* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(canvas.pixels) + size_t(y) * canvas.stride);
            // Stripes are 16 rows high: rows 0 to 15 give y / 16 = 0 and the second colour, rows
            // 16 to 31 give 1 and the first.
            for (int x = 0; x < size->width; ++x) row[x] = (y / 16) % 2 ? 0xff20c040u : 0xffc02080u;
        }
        painter->paintCanvas(0, 0);
    }
    void handle(const std::vector<uint8_t>& m) {
        const auto head = RMessageHead_Head::read(m);
        if (!head || head->MainType_e8 != kMainCommand) return;
        // Decided before the length check, since a reload need not have the length of a preview
        // message.
        if (head->SubType_e16 == kSubReloadDevices) return report();
        // The exact length is required before the body is read; anything shorter or longer is
        // dropped without a note.
        if (m.size() != kPreviewMessageSize) return;
        common::ByteReader r(std::span<const uint8_t>(m).subspan(kMessageHeadSize));
        const uint64_t device = r.u64();
        // The two declarators are evaluated from left to right, so the channel is read from the
        // bytes before the kind. Swapping them would swap the values.
        const uint16_t channel = r.u16(), kind = r.u16();
        const uint32_t window = r.u32();
        const std::string what = std::to_string(device) + " " + std::to_string(channel) + " " +
                                 std::to_string(kind) + " " + std::to_string(window);
        if (head->SubType_e16 == kSubStartPreview) {
            note("start " + what);
            // A start while another window is being painted replaces that painter. There is one
            // painter, so a stop ends it whichever device or channel it names.
            painter = platform::WindowPainter::open(window);
        } else if (head->SubType_e16 == kSubStopPreview) {
            note("stop " + what);
            painter.reset();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const auto f = fields(argv[1]);
    // The id has to appear twice and agree: with "5" as the second field, the first must be
    // "qvrcamwatch_5".
    if (f.size() < 4 || f[0] != "qvrcamwatch_" + f[1]) return 2;
    Camwatch c;
    c.id = std::stoull(f[1]);
    c.deviceFile = f[3];
    c.log.open(platform::currentExecutableDir() / "camwatch.log", std::ios::app);
    c.note("started " + f[0]);
    // Remembered at the start because a process whose parent has died gets another parent; a
    // changed getppid() therefore means that the host is gone.
    const pid_t host = ::getppid();
    while (!c.logIn())
        if (::getppid() != host) return 0;
    c.report();
    std::vector<uint8_t> buffer(65536);
    // Ends with the host that started it (the host also ends it by pid).
    while (::getppid() == host) {
        sockaddr_in from{};
        const int32_t n = c.socket.ReceiveBuffer(buffer.data(), static_cast<int32_t>(buffer.size()), from, 100);
        if (n > 0) c.handle({buffer.begin(), buffer.begin() + n});
        // Painted on every turn, with or without a message, so the window keeps its pattern while
        // the host is silent.
        c.paint();
    }
    return 0;
}
