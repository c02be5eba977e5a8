/*
 * Drives a reader, two decoders and a renderer as one player around the shared play state in
 * CtrlParam_tm. Open opens the reader first because both decoders are opened on it, and Play
 * starts the parts in the direction the data flows, from reader to renderer. A failed Open or Play
 * undoes its earlier steps. Several setters do nothing once the part they concern is open or
 * started.
 */
#include "players/media/engine/av_player.h"

#include <algorithm>

#include "platform/log.h"

namespace mediaengine {
namespace {

const platform::Log& playerLog() {
    static const platform::Log log{"mediaengine"};
    return log;
}

}  // namespace

// The parts are handed CtrlParam_tm, which is constructed before them because the class declares
// it first. Without an audio factory AudioDecoder_tm stays null, so its users have to test it.
TAVF_Player::TAVF_Player(std::unique_ptr<IFramePresenter> presenter, AudioPartFactory audio,
                         TVideoRenderer::TickSource tick)
    : Reader_tm(std::make_unique<TAVF_Reader>(CtrlParam_tm)),
      VideoDecoder_tm(std::make_unique<TVideoDecoder>(CtrlParam_tm)),
      AudioDecoder_tm(audio ? audio(CtrlParam_tm) : nullptr),
      VideoRenderer_tm(std::make_unique<TVideoRenderer>(CtrlParam_tm, std::move(presenter), std::move(tick))) {}

TAVF_Player::~TAVF_Player() {
    Close();
    stopParts();
    closeParts();
    // The renderer was started with raw pointers to the reader and the video decoder, and the
    // decoders were opened on the reader, so users are destroyed before what they use.
    VideoRenderer_tm.reset();
    AudioDecoder_tm.reset();
    VideoDecoder_tm.reset();
    Reader_tm.reset();
}

bool TAVF_Player::Open(const std::u16string& MediaURL_s16i) {
    std::lock_guard lock(CS_tm);
    if (MediaURL_s16i.empty() || Opened_b8m || Reader_tm->Opened_b8p()) {
        playerLog().warn("player: open refused (%s)", MediaURL_s16i.empty() ? "no URL" : "already open");
        return false;
    }
    CtrlParam_tm.SetMediaURL_s16p(MediaURL_s16i);
    const std::vector<char> url = CtrlParam_tm.MediaURL_UTF8_pc8p();
    if (!Reader_tm->Open(url.data())) {
        CtrlParam_tm.SetMediaURL_s16p({});
        return false;
    }
    const bool video = VideoDecoder_tm->Open(Reader_tm.get());
    // AudioIndex_n32p is negative when the reader chose no sound stream, and the sound side is
    // then not opened at all.
    const bool audio = AudioDecoder_tm && Reader_tm->AudioIndex_n32p() >= 0 && AudioDecoder_tm->Open(Reader_tm.get());
    // A file without sound or without picture plays what it has.
    if (!video && !audio) {
        playerLog().warn("player: %s has nothing that decodes", url.data());
        // The reader is open at this point; closing it lets a later Open pass the check at the
        // top.
        closeParts();
        CtrlParam_tm.SetMediaURL_s16p({});
        return false;
    }
    Opened_b8m = true;
    return true;
}

bool TAVF_Player::Play() {
    std::lock_guard lock(CS_tm);
    const bool target = VideoRenderer_tm->HasTarget();
    // Without a drawing target there must at least be sound to play.
    if (!Reader_tm->Opened_b8p() || Playing_b8m || (!target && !Opened_Audio_b8p()))
        return false;
    // Before the threads run: they write the times and flags from then on.
    CtrlParam_tm.ResetForPlay();
    bool started = Reader_tm->Start();
    // A part that did not open is skipped and counts as started; the first real failure keeps the
    // later ones from starting.
    started = started && (!VideoDecoder_tm->Opened_b8p() || VideoDecoder_tm->Start());
    started = started && (!Opened_Audio_b8p() || AudioDecoder_tm->Start());
    started = started && (!target || VideoRenderer_tm->Start(Reader_tm.get(), VideoDecoder_tm.get()));
    if (!started) {
        playerLog().warn("player: play did not start");
        stopParts();
        return false;
    }
    Playing_b8m = true;
    return true;
}

// The reader stops first, so no new packets arrive while the decoders stop. Play also calls this
// after a partial start, so each part's Stop has to cope with never having been started.
void TAVF_Player::stopParts() {
    Reader_tm->Stop();
    VideoDecoder_tm->Stop();
    if (AudioDecoder_tm)
        AudioDecoder_tm->Stop();
    VideoRenderer_tm->Stop(true);
}

// The decoders close before the reader, whose Close releases the streams they were opened on.
void TAVF_Player::closeParts() {
    if (AudioDecoder_tm)
        AudioDecoder_tm->Close();
    VideoDecoder_tm->Close();
    Reader_tm->Close();
}

void TAVF_Player::Stop() {
    std::lock_guard lock(CS_tm);
    stopParts();
    Playing_b8m = false;
}

void TAVF_Player::Close() {
    std::lock_guard lock(CS_tm);
    // Takes CS_tm a second time, which works because it is recursive.
    Stop();
    closeParts();
    CtrlParam_tm.Reset();
    Opened_b8m = false;
}

void TAVF_Player::ResetRenderer(bool Reset_b8i) {
    if (Playing_b8m && VideoRenderer_tm->Started_b8p())
        VideoRenderer_tm->Reset(Reset_b8i);
}

// Counts only while the video decoder is closed, so it has to be set before Open; a later call is
// dropped without a word.
void TAVF_Player::SetHW_Decode_b8p(bool on) {
    if (!VideoDecoder_tm->Opened_b8p())
        CtrlParam_tm.HW_Decode_b8m = on;
}

void TAVF_Player::SetHW_FailToSoft_b8p(bool on) {
    if (!VideoDecoder_tm->Opened_b8p())
        CtrlParam_tm.HW_FailToSoft_b8m = on;
}

void TAVF_Player::SetPlayWND_uip(uint64_t window) {
    if (!VideoDecoder_tm->Opened_b8p())
        CtrlParam_tm.PlayWND_uim = window;
}

void TAVF_Player::SetPlayWND_tp(const TPresentedControl* control) {
    if (!VideoDecoder_tm->Opened_b8p())
        CtrlParam_tm.PlayWND_tm = control;
}

// Anything above kMaxVolume is cut to it: 200 is stored as 128.
void TAVF_Player::SetVolume_u8p(uint8_t volume) { CtrlParam_tm.AudioVolume_u8m = std::min(volume, kMaxVolume); }

int64_t TAVF_Player::Duration_n64p() const { return Reader_tm->Opened_b8p() ? Reader_tm->TotalTime_n64p() : 0; }

int64_t TAVF_Player::Position_n64p() const {
    return VideoRenderer_tm->Started_b8p() ? CtrlParam_tm.Current_pts_Video_n64m.load() : 0;
}

// A target out of range is dropped, not clamped: with a duration of 60000 ms, 60000 is taken and
// 60001 ignored. The call can wait in the reader for a bounded time until the read thread has
// picked the target up.
void TAVF_Player::SetPosition_n64p(int64_t ms) {
    if (!Reader_tm->Reading_b8p() || ms < 0 || ms > Duration_n64p())
        return;
    Reader_tm->SetSeekToPos_n64p(ms);
}

int32_t TAVF_Player::PicWidth_n32p() const {
    return VideoDecoder_tm->Opened_b8p() ? CtrlParam_tm.PicWidth_n32m.load() : 0;
}

int32_t TAVF_Player::PicHeight_n32p() const {
    return VideoDecoder_tm->Opened_b8p() ? CtrlParam_tm.PicHeight_n32m.load() : 0;
}

void TAVF_Player::SetZoomToWidth_n32p(int32_t width) {
    if (!VideoRenderer_tm->Started_b8p())
        CtrlParam_tm.SetZoomToWidth_n32p(width);
}

void TAVF_Player::SetZoomToHeight_n32p(int32_t height) {
    if (!VideoRenderer_tm->Started_b8p())
        CtrlParam_tm.SetZoomToHeight_n32p(height);
}

int32_t TAVF_Player::FrameRate_n32p() const { return Reader_tm->Opened_b8p() ? Reader_tm->FrameRate_n32p() : 0; }

void TAVF_Player::SetOnRenderFrame(TPlayerCtrlParam::RenderFrameEvent event) {
    // An empty event must be passed on as null: wrapped in the lambda below it would look set, and
    // calling it would throw.
    if (!event) {
        CtrlParam_tm.SetOnRenderFrame(nullptr);
        return;
    }
    // The wrapper drops the sender it is given and passes this facade instead.
    CtrlParam_tm.SetOnRenderFrame([this, event = std::move(event)](void*, const AVFrame* frame) { event(this, frame); });
}

void TAVF_Player::SetOnPlayStatus(TPlayerCtrlParam::PlayStatusEvent event) {
    if (!event) {
        CtrlParam_tm.SetOnPlayStatus(nullptr);
        return;
    }
    CtrlParam_tm.SetOnPlayStatus([this, event = std::move(event)](void*, int32_t status) { event(this, status); });
}

}  // namespace mediaengine
