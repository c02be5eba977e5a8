/*
 * Decodes a reader's sound stream and feeds it to an SDL device as interleaved 16-bit samples.
 * Open prepares the device, decoder and buffer, and Start lets the device run; from then on SDL's
 * callback drives the work, with Fill serving buffered sound or decoding packets until a request
 * is met. A seek enters through OnSeeking, which waits for the callback to stand aside before it
 * flushes. CS_tm guards the decoder, frame, buffer and resampler. Start, Stop and Close call SDL
 * on the device without holding it, because SDL may wait for a callback that wants that lock.
 */
#include "players/media/engine/audio_decoder.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/clock.h"
#include "platform/log.h"
#include "players/media/engine/av_reader.h"
#include "players/media/engine/ffmpeg_calls.h"

namespace mediaengine {
namespace {

using namespace std::chrono_literals;

const platform::Log& soundLog() {
    static const platform::Log log{"mediaengine"};
    return log;
}

// Brings function pointers of different types to one type so that a single list can hold them; a
// null pointer stays null.
template <class Function>
const void* address(Function* function) {
    return reinterpret_cast<const void*>(function);
}

// Open refuses unless the library functions used here are bound, so the other methods call them
// without asking. A newly used function belongs in this list too.
bool soundBound() {
    const auto& s = ff().sdl2;
    const auto& u = ff().avUtil;
    const auto& c = ff().avCodec;
    const auto& r = ff().swreSample;
    return allBound("audio decoder",
                    {address(s.SDL_OpenAudioDevice_fm), address(s.SDL_PauseAudioDevice_fm),
                     address(s.SDL_CloseAudioDevice_fm), address(s.SDL_MixAudioFormat_fm),
                     address(c.avcodec_alloc_context3_fm), address(c.avcodec_parameters_to_context_fm),
                     address(c.avcodec_open2_fm), address(c.avcodec_send_packet_fm),
                     address(c.avcodec_receive_frame_fm), address(c.avcodec_flush_buffers_fm),
                     address(c.avcodec_free_context_fm), address(u.av_frame_alloc_fm), address(u.av_frame_unref_fm),
                     address(u.av_frame_free_fm), address(u.av_samples_get_buffer_size_fm),
                     address(u.av_samples_alloc_fm), address(u.av_freep_fm), address(u.av_channel_layout_default_fm),
                     address(u.av_channel_layout_from_mask_fm), address(u.av_channel_layout_uninit_fm),
                     address(u.av_rescale_rnd_fm), address(u.av_get_bytes_per_sample_fm),
                     address(r.swr_alloc_set_opts2_fm),
                     address(r.swr_init_fm), address(r.swr_free_fm), address(r.swr_get_delay_fm),
                     address(r.swr_convert_fm)});
}

// The native-order mask of FFmpeg's default layout for a channel count.
uint64_t defaultLayout(int32_t channels) {
    AVChannelLayout layout{};
    ff().avUtil.av_channel_layout_default_fm(&layout, channels);
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    ff().avUtil.av_channel_layout_uninit_fm(&layout);
    return mask;
}

// The mask shares a union with other layout data and has meaning in native order alone; 0 stands
// for no usable mask.
uint64_t maskOf(const AVChannelLayout& layout) {
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
}

// Alignment 1 means no padding: one stereo sample takes 4 bytes, 48000 of them 192000. FFmpeg
// returns a negative number on failure, which Open checks for.
int32_t bytesFor(int32_t channels, int32_t samples) {
    return ff().avUtil.av_samples_get_buffer_size_fm(nullptr, channels, samples, AV_SAMPLE_FMT_S16, 1);
}

}  // namespace

TAudioDecoder::TAudioDecoder(TPlayerCtrlParam& ctrl) : CtrlParam_tm(ctrl) {}

TAudioDecoder::~TAudioDecoder() { Close(); }

uint16_t TAudioDecoder::WantedSamples(int32_t frequency) {
    // A buffer should last no longer than a thirtieth of a second: 1600 samples at 48000 Hz. The
    // count doubles while the result still fits; at low rates kMinSamples wins even if it is
    // longer.
    const int32_t perThirtieth = frequency / 30;
    int32_t samples = kMinSamples;
    while (samples * 2 <= perThirtieth && samples < 32768) samples *= 2;
    return static_cast<uint16_t>(samples);
}

uint64_t TAudioDecoder::InputLayout(uint64_t frameLayout, int32_t channels) {
    const uint64_t standard = defaultLayout(channels);
    // A frame without a usable mask gets the default for its channel count. Otherwise its own mask
    // stands, except that six channels in an unusual layout are taken as 6.0.
    if (frameLayout == 0) return standard;
    if (channels != 2 && frameLayout != standard && channels == 6) return AV_CH_LAYOUT_6POINT0;
    return frameLayout;
}

AudioPartFactory TAudioDecoder::Factory() {
    return [](TPlayerCtrlParam& ctrl) -> std::unique_ptr<IAudioPart> { return std::make_unique<TAudioDecoder>(ctrl); };
}

// Refuses when already open. Up to the point where the device is obtained, a failure leaves the
// members untouched; after that the failing branch gives back what was taken.
bool TAudioDecoder::Open(TAVF_Reader* reader) {
    if (Opened_b8p() || !reader || !soundBound()) return false;
    TAVF_Reader& Reader_ti = *reader;
    if (!ff().sdl2.AudioEnable_b8p() || !Reader_ti.Opened_b8p() || !Reader_ti.Audio_Streams_prp() ||
        !Reader_ti.Audio_Decoder_prp())
        return false;
    const AVCodecParameters* stream = Reader_ti.Audio_Streams_prp()->codecpar;
    const int32_t channels = stream->ch_layout.nb_channels;
    // The channel count goes into one byte of the SDL request, hence the limit of 255.
    if (stream->sample_rate <= 0 || channels <= 0 || channels > 255) return false;

    SDL_AudioSpec wanted{};
    wanted.freq = stream->sample_rate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = static_cast<uint8_t>(channels);
    wanted.silence = 0;
    wanted.samples = WantedSamples(stream->sample_rate);
    wanted.callback = &TAudioDecoder::AudioCallback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    const auto& sdl = ff().sdl2;
    // Rate and channel count may come back different from those asked for; the resampler bridges
    // that later. The device opens paused, so no callback runs before Start.
    const SDL_AudioDeviceID id = sdl.SDL_OpenAudioDevice_fm(
        nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    // SDL returns 0 on failure and keeps 1 for its older interface, so a device from this call has
    // an id of 2 or more.
    if (id < 2 || obtained.format != AUDIO_S16LSB || obtained.channels == 0) {
        soundLog().warn("audio decoder: no sound device for %d Hz, %d channels%s", wanted.freq, channels,
                        id >= 2 ? " in signed 16 bit" : "");
        if (id >= 2) sdl.SDL_CloseAudioDevice_fm(id);
        return false;
    }
    std::lock_guard lock(CS_tm);
    Audio_SampleRate_n32m = obtained.freq;
    Audio_Channels_n32m = obtained.channels;
    Audio_Samples_n32m = obtained.samples;
    // The layout follows the channels the device gave: stereo when it gave two
    // for another count asked, and never a layout the stream's count only.
    Audio_Channel_Layout_n64m = defaultLayout(obtained.channels) & ~uint64_t(AV_CH_STEREO_LEFT | AV_CH_STEREO_RIGHT);
    // For a stereo device this is 4 bytes per sample frame, and at 48000 Hz the next line gives
    // 192000 per second.
    Audio_Frame_Size_n32m = bytesFor(Audio_Channels_n32m, 1);
    Audio_Bytes_Per_Sec_n32m = bytesFor(Audio_Channels_n32m, Audio_SampleRate_n32m);
    AudioID_u32m = id;
    bool ok = Audio_Frame_Size_n32m >= 1 && Audio_Bytes_Per_Sec_n32m >= 1;
    const auto& c = ff().avCodec;
    if (ok) {
        // The decoder gets a context of its own, filled from the stream's parameters; this class
        // owns it and frees it in Close.
        Audio_CodecContext_prm = c.avcodec_alloc_context3_fm(Reader_ti.Audio_Decoder_prp());
        ok = Audio_CodecContext_prm &&
             c.avcodec_parameters_to_context_fm(Audio_CodecContext_prm, stream) >= 0 &&
             c.avcodec_open2_fm(Audio_CodecContext_prm, Reader_ti.Audio_Decoder_prp(), nullptr) >= 0;
        if (!ok) soundLog().warn("audio decoder: the stream's decoder does not open");
    }
    if (ok) Audio_Frame_prm = ff().avUtil.av_frame_alloc_fm();
    if (!ok || !Audio_Frame_prm) {
        // Freeing sets the pointer to null and accepts one that is null already, so this serves
        // whichever step failed.
        c.avcodec_free_context_fm(&Audio_CodecContext_prm);
        AudioID_u32m = 0;
        sdl.SDL_CloseAudioDevice_fm(id);  // paused since the open: its callback never ran
        Audio_SampleRate_n32m = Audio_Channels_n32m = Audio_Samples_n32m = 0;
        return false;
    }
    AudioBuffer_tm.SetBufLen(kBufferBytes);
    AudioBuffer_tm.ClearDataSize(-1);
    // The resampler waits for the first decoded frame, whose actual format decides whether one is
    // needed.
    AudioResamplingInited_b8m = false;
    dropBeforeMs_ = -1;
    Reader_tm = &Reader_ti;
    // The reader holds a callback into this object from here on; Close takes it back, so Close
    // must run while the reader still exists.
    Reader_ti.SetOnDoSeeking_ToAudioDecoder([this] { OnSeeking(); });
    return true;
}

bool TAudioDecoder::Start() {
    {
        std::lock_guard lock(CS_tm);
        if (!Audio_CodecContext_prm || AudioID_u32m < 2 || Started_b8m) return false;
        Started_b8m = true;
    }
    // Called after the lock is released: SDL takes its device lock here, and a callback holding
    // that one may be waiting for CS_tm.
    PauseDevice(false);
    CtrlParam_tm.AudioPlaying_b8m = true;
    return true;
}

void TAudioDecoder::Stop() {
    if (!Started_b8m) return;
    // Outside the lock: pausing waits for a running callback, which takes it.
    PauseDevice(true);
    // The device is paused and no callback is running, so the decoder can be flushed.
    std::lock_guard lock(CS_tm);
    if (Audio_CodecContext_prm) ff().avCodec.avcodec_flush_buffers_fm(Audio_CodecContext_prm);
    // What was decoded for the old place would sound first at the next Start.
    AudioBuffer_tm.ClearDataSize(-1);
    Started_b8m = false;
    Pausing_b8m = false;
    CtrlParam_tm.AudioPlaying_b8m = false;
}

void TAudioDecoder::Close() {
    Stop();
    // The exchange makes sure the device is closed once, and a callback still running sees 0 and
    // decodes nothing more. Closing waits for that callback, so the lock is taken afterwards.
    if (const uint32_t id = AudioID_u32m.exchange(0); id >= 2) ff().sdl2.SDL_CloseAudioDevice_fm(id);
    std::lock_guard lock(CS_tm);
    if (Reader_tm) Reader_tm.load()->SetOnDoSeeking_ToAudioDecoder(nullptr);
    Reader_tm = nullptr;
    if (Audio_Frame_prm) ff().avUtil.av_frame_free_fm(&Audio_Frame_prm);
    AudioBuffer_tm.SetBufLen(0);
    // Both the device and the decoder's lock are settled by now, so no callback can still be
    // converting into this memory.
    FreeConversion();
    AudioResamplingInited_b8m = false;
    if (Audio_CodecContext_prm) ff().avCodec.avcodec_free_context_fm(&Audio_CodecContext_prm);
    Audio_SampleRate_n32m = Audio_Channels_n32m = Audio_Samples_n32m = 0;
    Audio_Frame_Size_n32m = Audio_Bytes_Per_Sec_n32m = 0;
    Audio_Channel_Layout_n64m = 0;
}

void TAudioDecoder::FreeConversion() {
    // Also cleans up after a half-finished SetupResampling, so each part is checked on its own. A
    // null context is what sends TakeFrame down the path without a resampler.
    if (Audio_SwrContext_prm) ff().swreSample.swr_free_fm(&Audio_SwrContext_prm);
    if (Audio_Dst_Data_ppu8m) {
        // FFmpeg allocated the samples and new[] the array of pointers, so each is freed in its
        // own way, the samples first.
        ff().avUtil.av_freep_fm(&Audio_Dst_Data_ppu8m[0]);
        delete[] Audio_Dst_Data_ppu8m;
        Audio_Dst_Data_ppu8m = nullptr;
    }
    Audio_Dst_Capacity_n32m = Audio_Dst_LineSize_n32m = 0;
}

void TAudioDecoder::PauseDevice(bool pause) {
    // Does nothing without an open device, which lets Stop and OnSeeking call it freely.
    if (const uint32_t id = AudioID_u32m; id >= 2) ff().sdl2.SDL_PauseAudioDevice_fm(id, pause ? 1 : 0);
}

// SDL knows plain functions only; userdata is the object that Open passed in.
void TAudioDecoder::AudioCallback(void* userdata, uint8_t* stream, int len) {
    static_cast<TAudioDecoder*>(userdata)->OnAudio(stream, len);
}

void TAudioDecoder::OnAudio(uint8_t* stream, int len) {
    if (len <= 0) return;
    // SDL hands over its last buffer as it was: left alone it would sound again.
    std::memset(stream, 0, size_t(len));
    TAVF_Reader* reader = Reader_tm;
    if (!reader) return;
    // Looked at before the pause state and the queue, so a seek is acknowledged even while
    // playback is paused. OnSeeking waits for the flag set here.
    if (reader->DoSeeking_b8p()) {
        DoSeeking_b8m = true;  // seen: the seek may flush now
        return;
    }
    DoSeeking_b8m = false;
    if (!reader->CanDecode_b8p()) return;
    if (ff().sdl2.AudioEnable_b8p() && !CtrlParam_tm.Paused_b8m && AudioID_u32m >= 2) Fill(stream, len);
    // SDL's device lock is recursive: the callback may pause its own device.
    if (reader->PacketCount_Audio_n32p() == 0 && reader->ReadCompleted_b8p()) PauseDevice(true);
}

bool TAudioDecoder::SoundAheadOfPicture() const {
    const int32_t w = CtrlParam_tm.PicWidth_n32m, h = CtrlParam_tm.PicHeight_n32m;
    // Without a picture of plausible size there is nothing to wait for, so sound is never held
    // back.
    if (w < 1 || h < 1 || w > kLargestPicture || h > kLargestPicture) return false;
    return CtrlParam_tm.Current_pts_Audio_n64m - CtrlParam_tm.Current_pts_Video_n64m > kAheadOfPictureMs;
}

void TAudioDecoder::Mix(uint8_t* stream, const uint8_t* data, int len) {
    const bool seeking = Reader_tm && Reader_tm.load()->DoSeeking_b8p();
    // The volume is capped at SDL's maximum of 128. During a seek it is 0, so the data is used up
    // silently.
    const int volume = seeking ? 0 : std::min<int>(CtrlParam_tm.AudioVolume_u8m, SDL_MIX_MAXVOLUME);
    // Mixing adds to what is in the stream, so the result is right only because OnAudio cleared it
    // first.
    ff().sdl2.SDL_MixAudioFormat_fm(stream, data, AUDIO_S16LSB, uint32_t(len), volume);
}

void TAudioDecoder::Fill(uint8_t* stream, int len) {
    std::lock_guard lock(CS_tm);
    TAVF_Reader* reader = Reader_tm;
    // OnAudio looked at some of this without the lock; a seek or Close may have come in between,
    // so it is checked again.
    if (!reader || !Audio_CodecContext_prm || reader->DoSeeking_b8p() || AudioID_u32m < 2 || !reader->Reading_b8p())
        return;
    if (CtrlParam_tm.Paused_b8m) {
        Pausing_b8m = true;
        return;
    }
    Pausing_b8m = false;
    if (CtrlParam_tm.PlaySpeed_e8m != kSpeedNormal) {
        // Sound plays at normal speed alone. Dropping the buffer keeps old sound from being heard
        // when that speed returns.
        AudioBuffer_tm.ClearDataSize(-1);
        return;
    }
    // What earlier frames left over is served first, without decoding.
    if (AudioBuffer_tm.DataSize_u64p() >= uint64_t(len)) {
        Mix(stream, AudioBuffer_tm.PopData(uint64_t(len)), len);
        return;
    }
    // Leaves this request silent so that the picture can catch up; the packets stay queued.
    if (SoundAheadOfPicture()) return;
    while (!reader->DoSeeking_b8p() && !CtrlParam_tm.Paused_b8m) {
        // When packets run out, the part already decoded stays in the buffer for a later request,
        // and this one stays silent.
        if (!DecodeOneFrame()) return;
        if (TakeFrame(stream, len)) return;
    }
}

// The next decoded frame into Audio_Frame_prm; false when no packet is queued.
bool TAudioDecoder::DecodeOneFrame() {
    const auto& c = ff().avCodec;
    for (;;) {
        AVPacket* packet = Reader_tm.load()->TakeFirst_AudioPacket();
        if (!packet) return false;
        const int sent = c.avcodec_send_packet_fm(Audio_CodecContext_prm, packet);
        const int received = sent < 0 ? sent : c.avcodec_receive_frame_fm(Audio_CodecContext_prm, Audio_Frame_prm);
        // The packet belongs to this method once taken, and the decoder keeps its own reference,
        // so it is freed whether or not decoding worked.
        TAVF_Reader::Free_Packet(packet);
        // Covers a broken packet as well as a decoder that needs more input; the loop goes on
        // until a frame comes or the queue is empty.
        if (received < 0) continue;
        int64_t stamp = Audio_Frame_prm->pts;  // ms: the reader converts packet times
        if (stamp == AV_NOPTS_VALUE) stamp = Audio_Frame_prm->best_effort_timestamp;
        // Keeps the division below from dividing by zero when a frame has no rate.
        const int32_t rate = std::max(1, Audio_Frame_prm->sample_rate);
        // A frame is dropped if it ends at or before the target. With a target of 10000, 1024
        // samples at 48000 Hz last 21 ms: a frame at 9950 ends at 9971 and goes, one at 9990 ends
        // at 10011 and stays.
        if (stamp != AV_NOPTS_VALUE && dropBeforeMs_ >= 0 &&
            stamp + int64_t{Audio_Frame_prm->nb_samples} * 1000 / rate <= dropBeforeMs_) {
            ff().avUtil.av_frame_unref_fm(Audio_Frame_prm);
            continue;  // before the seek target: the reader seeked early on purpose
        }
        // The first frame kept ends the dropping until the next seek; a frame without a time stamp
        // ends it as well.
        dropBeforeMs_ = -1;
        if (stamp != AV_NOPTS_VALUE) CtrlParam_tm.Current_pts_Audio_n64m = stamp;
        return true;
    }
}

bool TAudioDecoder::SetupResampling(const AVFrame* frame) {
    // Set before the outcome is known, so a failed setup is not tried again for each frame.
    AudioResamplingInited_b8m = true;
    const int32_t channels = frame->ch_layout.nb_channels;
    const uint64_t frameMask = maskOf(frame->ch_layout);
    // The frame already has the device's form, so no context is made and TakeFrame copies its
    // samples as they are.
    if (channels == Audio_Channels_n32m && frame->sample_rate == Audio_SampleRate_n32m &&
        frame->format == AV_SAMPLE_FMT_S16 && frameMask == Audio_Channel_Layout_n64m)
        return true;
    const auto& u = ff().avUtil;
    AVChannelLayout in{}, out{};
    u.av_channel_layout_from_mask_fm(&in, InputLayout(frameMask, channels));
    u.av_channel_layout_from_mask_fm(&out, Audio_Channel_Layout_n64m);
    const auto& r = ff().swreSample;
    bool ok = r.swr_alloc_set_opts2_fm(&Audio_SwrContext_prm, &out, AV_SAMPLE_FMT_S16, Audio_SampleRate_n32m, &in,
                                      AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) >= 0 &&
              r.swr_init_fm(Audio_SwrContext_prm) >= 0;
    // The resampler has copied the layouts, so these can go whether or not the setup worked.
    u.av_channel_layout_uninit_fm(&in);
    u.av_channel_layout_uninit_fm(&out);
    if (ok) {
        // One second at the device's rate.
        Audio_Dst_Data_ppu8m = new uint8_t*[1]{};
        ok = u.av_samples_alloc_fm(Audio_Dst_Data_ppu8m, &Audio_Dst_LineSize_n32m, Audio_Channels_n32m,
                                  Audio_SampleRate_n32m, AV_SAMPLE_FMT_S16, 0) >= 0;
        Audio_Dst_Capacity_n32m = ok ? Audio_SampleRate_n32m : 0;
    }
    if (!ok) {
        soundLog().warn("audio decoder: no resampler from %d Hz, %d channels to the device's %d Hz, %d channels",
                        frame->sample_rate, channels, Audio_SampleRate_n32m, Audio_Channels_n32m);
        // Leaves no context behind, so TakeFrame falls back to the 16-bit formats it can handle
        // itself.
        FreeConversion();
    }
    return ok;
}

// Mixes or keeps the decoded frame; true once the stream is filled.
bool TAudioDecoder::TakeFrame(uint8_t* stream, int len) {
    AVFrame* frame = Audio_Frame_prm;
    if (!AudioResamplingInited_b8m) SetupResampling(frame);
    const auto& u = ff().avUtil;
    bool filled = false;
    if (Audio_SwrContext_prm) {
        const auto& r = ff().swreSample;
        // Room for the samples still held in the resampler plus this frame, at the device's rate
        // and rounded up: 1024 samples from 44100 to 48000 Hz with no delay give 1115. The call
        // below caps this at the buffer's one second.
        const int64_t capacity = u.av_rescale_rnd_fm(r.swr_get_delay_fm(Audio_SwrContext_prm, frame->sample_rate) +
                                                         frame->nb_samples,
                                                     Audio_SampleRate_n32m, frame->sample_rate, AV_ROUND_UP);
        const int converted = r.swr_convert_fm(Audio_SwrContext_prm, Audio_Dst_Data_ppu8m,
                                               int(std::min<int64_t>(capacity, Audio_Dst_Capacity_n32m)),
                                               const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        const int bytes = converted > 0 ? converted * Audio_Frame_Size_n32m : 0;
        // An exact fit skips the buffer, for example 1024 stereo samples for a 4096-byte request.
        // The buffer must be empty, or this sound would overtake older sound.
        if (bytes == len && AudioBuffer_tm.DataSize_u64p() == 0) {
            Mix(stream, Audio_Dst_Data_ppu8m[0], len);
            filled = true;
        } else if (bytes > 0 && AudioBuffer_tm.PushData(Audio_Dst_Data_ppu8m[0], uint64_t(bytes)) == 0) {
            soundLog().warnEvery(5s, "audio decoder: %d bytes of sound find no room, dropped", bytes);
        }
    } else if (frame->format == AV_SAMPLE_FMT_S16) {
        AudioBuffer_tm.PushData(frame->data[0], uint64_t(frame->nb_samples) * uint64_t(Audio_Frame_Size_n32m));
    } else if (frame->format == AV_SAMPLE_FMT_S16P) {
        // Interleaved by hand: for each sample, each channel's sample bytes.
        // Other formats without a resampler are dropped: taken as 16-bit
        // samples they would sound as full-scale noise.
        const int sampleBytes = u.av_get_bytes_per_sample_fm(AVSampleFormat(frame->format));
        const int channels = frame->ch_layout.nb_channels;
        uint8_t sample[64];
        // The scratch space holds 32 channels of 2 bytes; a frame with more adds nothing to the
        // buffer.
        for (int i = 0; i < frame->nb_samples && sampleBytes * channels <= int(sizeof sample); ++i) {
            for (int ch = 0; ch < channels; ++ch)
                std::memcpy(sample + ch * sampleBytes, frame->extended_data[ch] + i * sampleBytes, size_t(sampleBytes));
            AudioBuffer_tm.PushData(sample, uint64_t(sampleBytes * channels));
        }
    }
    u.av_frame_unref_fm(frame);
    // Skipped after a direct mix, which would otherwise be mixed over. Bytes beyond len stay for
    // the next request.
    if (!filled && AudioBuffer_tm.DataSize_u64p() >= uint64_t(len)) {
        Mix(stream, AudioBuffer_tm.PopData(uint64_t(len)), len);
        filled = true;
    }
    return filled;
}

void TAudioDecoder::OnSeeking() {
    // A part that is not started has no callback running to wait for.
    if (Started_b8m) {
        PauseDevice(false);  // a device paused at the end would never see the seek
        // The wait has a limit, so a device that has stopped calling back delays the seek but
        // cannot block it. CS_tm is not held meanwhile, because a callback inside Fill needs it to
        // finish.
        const uint64_t until = platform::GetTickCount64() + uint64_t(kSeekAcknowledgeWaitMs);
        while (!DoSeeking_b8m && platform::GetTickCount64() < until) platform::Sleep(1);
        if (!DoSeeking_b8m) soundLog().warnEvery(5s, "audio decoder: the sound device did not see the seek in time");
    }
    std::lock_guard lock(CS_tm);
    // The frame, the buffer and the decoder's inner state all belong to the old place, so they are
    // cleared together under one lock.
    if (Audio_Frame_prm) ff().avUtil.av_frame_unref_fm(Audio_Frame_prm);
    AudioBuffer_tm.ClearDataSize(-1);
    if (Audio_CodecContext_prm) ff().avCodec.avcodec_flush_buffers_fm(Audio_CodecContext_prm);
    // DecodeOneFrame drops what ends before this target, as reading resumes earlier than the place
    // asked for.
    if (Reader_tm) dropBeforeMs_ = Reader_tm.load()->SeekTarget_n64p();
    // Forgets the old place's time, which would otherwise be compared with the new picture's until
    // the first frame arrives.
    CtrlParam_tm.Current_pts_Audio_n64m = -1;
}

}  // namespace mediaengine
