#pragma once
// What a viewer shows is one content object of one kind: a player program,
// a docked window, a camera channel ... Each kind is one row of the content
// table, with the object that shows it; a kind whose object is not part of
// the host yet has no maker, and a start of it is refused (and logged), so
// the viewer keeps showing nothing instead of pretending to play.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace viewers {

class TWindowViewer;

// The outcome of a start; only Started and Prepared count as "true".
enum class PlayResult : int32_t {
    Started = 1,
    Prepared = 2,        // a case start filled the play context; the case starts it later
    CasePending = 0,     // a case start is pending and this start is not part of it
    Busy = -1,           // another start of this viewer runs
    FileMissing = -2,    // media, picture and office files must be regular files
    NoContentObject = -3,  // the host has no object for this kind yet
    BadArgument = -4,    // an empty text, id 0 ...
    ContentFailed = -5,  // the object was made but did not start
    AddressRefused = -6,  // a page address other than http, https or a depot file
};
constexpr bool isStarted(PlayResult r) { return r == PlayResult::Started || r == PlayResult::Prepared; }
std::string_view playResultName(PlayResult r);

// Everything one start passes to the content object; which fields a kind
// reads is the kind's own business.
struct ContentRequest {
    uint8_t kind = 255;            // RPlayKind.MainKind_u8
    uint16_t subKind = 0;          // kernel, office file type, channel ...
    std::u16string text;           // file, URL, sharer id, window handle ...
    bool hd = false, sound = false, readOnly = false;
    uint8_t volume = 0;
    bool timedReload = false;      // web pages
    uint32_t reloadSeconds = 0;
    uint64_t deviceId = 0;         // cameras: looked up as (device, channel)
    uint64_t appId = 0;            // docked applications
    std::u16string program;        // docked applications: started with an argument list
    std::u16string parameters;
    std::u16string alarm;
    uint32_t windowHandle = 0;     // docked windows
};

// The wall PC's mouse and keys on a viewer whose content is steered from it
// (a shared desktop in editing): events 0 down, 1 move, 2 up, 3 wheel for the
// mouse, 0 down, 1 character, 2 up for keys; buttons 0 left, 1 right,
// 2 middle; the shift state in the bits 1 shift, 2 alt, 4 ctrl, 8 left,
// 16 right, 32 middle, 64 double click. The position is in the viewer's
// client coordinates, with the viewer's size.
struct RemoteMouse {
    int32_t event = 0;
    uint8_t button = 0;
    uint16_t shift = 0;
    int32_t wheelDelta = 0;
    int32_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
};
struct RemoteKey {
    int32_t event = 0;
    uint16_t key = 0;  // a virtual key code; the character itself for event 1
    uint16_t shift = 0;
};

// One content shown in one viewer. Made for the viewer, freed on the stop.
class ViewerContent {
public:
    virtual ~ViewerContent() = default;
    virtual bool start(TWindowViewer& viewer, const ContentRequest& request) = 0;
    // Why the last start gave false, as the stand-in shows it; empty: the
    // viewer names the outcome only.
    virtual std::u16string failure() const { return {}; }
    // The outcome of a start that gave false, when the content knows better
    // than "did not start".
    virtual PlayResult startRefusal() const { return PlayResult::ContentFailed; }
    // In place, without a stop (a new picture in a picture viewer); false: not supported.
    virtual bool replace(const ContentRequest&) { return false; }
    virtual void stop() = 0;
    virtual bool setSound(bool /*on*/, uint8_t /*volume*/) { return false; }
    // A console's remote editing of a web page, a document or a docked
    // window; false: this content has no such mode.
    virtual bool startClientEdit() { return false; }
    virtual bool stopClientEdit() { return false; }
    // A shared desktop steered from a console; the main window ends that once
    // the wall PC's pointer has been still for long enough.
    virtual bool editing() const { return false; }
    virtual void stopEdit() {}
    // While editing() holds the viewer's mouse and keys come here instead of
    // the wall editor.
    virtual void remoteMouse(const RemoteMouse&) {}
    virtual void remoteKey(const RemoteKey&) {}
    // The viewer takes another id (a case reuses it); a player that names
    // its viewer in its heartbeats is told, or its heartbeats would orphan it.
    virtual void resetViewerId(uint64_t /*id*/) {}
    // The wall PC's pointer came into the viewer: a media file's player shows
    // its own play controller then.
    virtual void pointerEntered() {}
    // The slide-in tool bar a content lays over its viewer (a docked
    // window's): the viewer's click shows or hides it, the viewer's resize
    // lays it out again. false: this content has none.
    virtual bool toolbarVisible() const { return false; }
    virtual bool setToolbarVisible(bool /*shown*/) { return false; }
    virtual void refreshToolbar() {}
};

using ContentMaker = std::function<std::unique_ptr<ViewerContent>(TWindowViewer&)>;

struct ContentKind {
    uint8_t kind;               // stored in record files: never renumber
    std::string_view name;
    bool needsFile;             // the text names a file that must exist
    bool soundful;              // OpenSound and the volume apply
};
// The kinds a viewer can show (255, nothing, is no row).
std::span<const ContentKind> contentKinds();
const ContentKind* contentKind(uint8_t kind);
// The source as an operator knows it: a file's name without its folder (a
// docked application's program), else the text as it stands.
std::u16string sourceNameOf(uint8_t kind, const std::u16string& text);

// The makers the host's contents register, by kind; empty for a kind that
// has no object yet. Owned by the viewers' context.
class ContentMakers {
public:
    void add(uint8_t kind, ContentMaker maker);
    const ContentMaker* find(uint8_t kind) const;

private:
    std::array<ContentMaker, 256> makers_;
};

}  // namespace viewers
