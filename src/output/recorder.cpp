// The video recorder: libavformat muxing, libavcodec encoding, libswscale
// scaling and libswresample sample conversion.
#include "output/recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "files/safe_file.h"
#include "platform/layout.h"
#include "platform/platform.h"

namespace {

// One container with its codecs, and the video encoder's constant quality
// (CRF): its range and default (none for the lossless one).
struct Format {
  const char* extension;
  const char* muxer;
  bool lossless;
  const char* video;
  const char* audio;
  const char* label;
  const char* codec_name;  // for messages
  // quality_max is the highest --quality CheckRecordFormat accepts; quality_default is the CRF
  // used when --quality is negative. Both are 0 for FFV1, so only --quality 0 passes there.
  int quality_max;
  int quality_default;
};

constexpr Format kFormats[] = {
    {".mp4", "mp4", false, "libx264", "aac", ".mp4 (H.264 + AAC)", "H.264", 51, 16},
    {".mkv", "matroska", false, "libx264", "aac", ".mkv (H.264 + AAC)", "H.264", 51, 16},
    {".mkv", "matroska", true, "ffv1", "flac", ".mkv --lossless (FFV1 + FLAC)", "FFV1", 0, 0},
    {".webm", "webm", false, "libvpx-vp9", "libopus", ".webm (VP9 + Opus)", "VP9", 63, 20},
};

// A format counts only when this FFmpeg build has its muxer and both of its encoders; each lookup
// returns null otherwise.
bool Usable(const Format& f) {
  return av_guess_format(f.muxer, nullptr, nullptr) && avcodec_find_encoder_by_name(f.video) &&
         avcodec_find_encoder_by_name(f.audio);
}

// The labels of the usable formats for error messages, or "none" when the build has none of them.
std::string Available() {
  std::string list;
  for (const Format& f : kFormats) {
    if (!Usable(f)) continue;
    if (!list.empty()) list += ", ";
    list += f.label;
  }
  return list.empty() ? "none" : list;
}

// Lowercased so "Show.MP4" matches ".mp4"; a name without an extension gives an empty string,
// which matches no entry.
std::string Extension(const std::filesystem::path& file) {
  std::string e = file.extension().string();
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// Extension and lossless flag must match together; null when no entry fits, such as .mp4 with
// --lossless.
const Format* FindFormat(const RecordOptions& options) {
  const std::string e = Extension(options.file);
  for (const Format& f : kFormats)
    if (e == f.extension && f.lossless == options.lossless) return &f;
  return nullptr;
}

std::string AvError(int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  return text;
}

}  // namespace

// An explicit size needs both sides above zero; otherwise 1280 wide and 960 rows (4:3) with aspect
// set, or 800 rows (the screen's 320:200 proportion) without.
VideoSize RecordSize(const RecordOptions& options) {
  if (options.width > 0 && options.height > 0) return {options.width, options.height};
  return {1280, options.aspect ? 960 : 800};
}

// Empty when the file can be recorded, else the message; checked in order: extension with
// --lossless, encoders present, quality range. A negative quality means the format's default and
// is not checked.
std::string CheckRecordFormat(const RecordOptions& options) {
  const std::string name = options.file.filename().string();
  const Format* f = FindFormat(options);
  if (!f) {
    const std::string e = Extension(options.file);
    bool known = false;
    for (const Format& g : kFormats) known |= e == g.extension;
    // A known extension that failed FindFormat with --lossless can only mean an extension other
    // than .mkv.
    if (known && options.lossless) return name + ": --lossless needs .mkv; available: " + Available();
    return name + ": cannot record to '" + (e.empty() ? std::string("(no extension)") : e) +
           "'; available: " + Available();
  }
  if (!Usable(*f))
    return name + ": this FFmpeg has no " + f->video + " or " + f->audio + " encoder; available: " + Available();
  if (options.quality >= 0 && options.quality > f->quality_max)
    return name + ": --quality for " + f->codec_name + " is 0 to " + std::to_string(f->quality_max) + " (not " +
           std::to_string(options.quality) + ")";
  return {};
}

// Owns every FFmpeg object of one recording; Close nulls each pointer, so it can run any number of
// times.
struct VideoRecorder::Impl {
  std::filesystem::path file;
  // The muxer writes to part ("file.part"); Finish renames it onto file only after the trailer, so
  // file never holds half a video.
  std::filesystem::path part;
  std::string name;  // for messages

  AVFormatContext* oc = nullptr;
  AVCodecContext* venc = nullptr;
  AVCodecContext* aenc = nullptr;
  AVStream* vst = nullptr;
  AVStream* ast = nullptr;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVAudioFifo* fifo = nullptr;
  AVFrame* vframe = nullptr;
  AVFrame* aframe = nullptr;
  AVPacket* packet = nullptr;
  bool header_written = false;
  bool finished = false;

  // The picture: the rectangle it fills in the video frame, the whole-number
  // pre-scale and its buffer.
  ViewRect rect;
  // Whole-number factors from PrescaleFactors; prescaled holds the screen enlarged by them before
  // the bilinear scale.
  ViewSize k;
  std::vector<uint8_t> prescaled;

  int frames = 0;
  // Also the pts of the next audio frame, in the encoder's 1/audio_rate time base.
  int64_t audio_pts = 0;     // samples handed to the audio encoder
  int audio_rate = 0;        // the encoder's sample rate
  int audio_frame_size = 0;  // samples per encoder frame

  ~Impl() { Close(); }

  // The common failure path: objects are freed and the .part removed before the RecordError
  // carries the file name and reason.
  [[noreturn]] void Fail(const std::string& why) {
    Close();
    std::error_code ec;
    std::filesystem::remove(part, ec);
    throw RecordError(name + ": " + why);
  }
  void Check(int err, const char* what) {
    if (err < 0) Fail(std::string(what) + " (" + AvError(err) + ")");
  }
  // The IO context records errors of buffered writes; checking after each packet reports a full
  // disk during the run, not only at the trailer.
  void CheckWritten() {
    if (oc && oc->pb && oc->pb->error < 0) Fail("cannot write (" + AvError(oc->pb->error) + ")");
  }

  // avio_closep comes first because avformat_free_context leaves the output file open; the free
  // functions taking an address null their pointer, sws and fifo are nulled by hand.
  void Close() {
    if (oc && oc->pb) avio_closep(&oc->pb);
    avformat_free_context(oc);
    oc = nullptr;
    avcodec_free_context(&venc);
    avcodec_free_context(&aenc);
    sws_freeContext(sws);
    sws = nullptr;
    swr_free(&swr);
    if (fifo) av_audio_fifo_free(fifo);
    fifo = nullptr;
    av_frame_free(&vframe);
    av_frame_free(&aframe);
    av_packet_free(&packet);
  }

  void Open(const RecordOptions& options) {
    const Format* f = FindFormat(options);
    if (!f || !Usable(*f)) Fail("cannot record to this format");
    // The video goes where the name leads, through a symbolic link; what
    // is not a regular file is refused now, not when the finished video
    // cannot take its place.
    std::filesystem::path target;
    // Thrown directly rather than through Fail: nothing is open yet and no .part has been made.
    if (const std::string problem = OutputTarget(file, target); !problem.empty()) throw RecordError(problem);
    // From here both paths follow the resolved target, so the .part sits beside the real file and
    // the final rename stays in one folder.
    file = target;
    part = target;
    part += ".part";
    Check(avformat_alloc_output_context2(&oc, nullptr, f->muxer, part.c_str()), "cannot make the container");
    packet = av_packet_alloc();
    if (!packet) Fail("out of memory");
    OpenVideo(*f, options);
    OpenAudio(*f);
    // Muxers flagged AVFMT_NOFILE do their own IO; the others need pb opened before the header is
    // written.
    if (!(oc->oformat->flags & AVFMT_NOFILE)) {
      const int err = avio_open(&oc->pb, part.c_str(), AVIO_FLAG_WRITE);
      if (err < 0) {
        // The path is named as the user gave it: the .part is ours.
        Fail("cannot write (" + AvError(err) + ")");
      }
    }
    AVDictionary* opts = nullptr;
    // faststart has the mp4 muxer move its index to the front when the trailer is written, so
    // playback can start before the whole file is read.
    if (std::strcmp(f->muxer, "mp4") == 0) av_dict_set(&opts, "movflags", "+faststart", 0);
    const int err = avformat_write_header(oc, &opts);
    av_dict_free(&opts);
    if (err < 0) Fail("cannot write (" + AvError(err) + ")");
    header_written = true;
    CheckWritten();
  }

  void OpenVideo(const Format& f, const RecordOptions& options) {
    const AVCodec* codec = avcodec_find_encoder_by_name(f.video);
    const VideoSize size = RecordSize(options);
    vst = avformat_new_stream(oc, nullptr);
    venc = avcodec_alloc_context3(codec);
    if (!vst || !venc) Fail("out of memory");
    venc->width = size.w;
    venc->height = size.h;
    // One frame per tick: the time base is one tick and each frame's pts is the frame count.
    venc->time_base = AVRational{1, kTicksPerSecond};
    venc->framerate = AVRational{kTicksPerSecond, 1};
    // Square pixels: the picture's proportion comes from the letterbox rectangle, in whole pixels.
    venc->sample_aspect_ratio = AVRational{1, 1};
    venc->thread_count = 0;  // as many as the machine has
    AVDictionary* opts = nullptr;
    if (f.lossless) {
      // BGR0 keeps the RGB values with no chroma subsampling; a keyframe at least every 30 frames;
      // FFV1 version 3 with 4 slices, each carrying a CRC.
      venc->pix_fmt = AV_PIX_FMT_BGR0;  // the colours exactly
      venc->gop_size = 30;
      av_dict_set(&opts, "level", "3", 0);
      av_dict_set(&opts, "slices", "4", 0);
      av_dict_set(&opts, "slicecrc", "1", 0);
    } else {
      // Limited-range BT.709 with the sRGB transfer is what the stream is tagged with; the swscale
      // setup below converts with the same matrix and range.
      venc->pix_fmt = AV_PIX_FMT_YUV420P;
      venc->colorspace = AVCOL_SPC_BT709;
      venc->color_primaries = AVCOL_PRI_BT709;
      venc->color_trc = AVCOL_TRC_IEC61966_2_1;
      venc->color_range = AVCOL_RANGE_MPEG;
      // A negative quality takes the format's default, CRF 16 for H.264 or 20 for VP9.
      const std::string crf = std::to_string(options.quality >= 0 ? options.quality : f.quality_default);
      if (std::strcmp(f.video, "libx264") == 0) {
        // superfast keeps the whole show faster than real time on two
        // cores; the CRF keeps the quality whatever the preset. Memory goes
        // with the frames in flight, about 8 MB each at 1280 x 960: two frame
        // threads without look-ahead or B-frames hold the fewest, and let the
        // encoder work while the show draws the next frame. The whole show
        // then records in about 142 MB (216 MB with the preset's look-ahead
        // and B-frames) at about 3 times real time; the file grows by 2%.
        av_dict_set(&opts, "crf", crf.c_str(), 0);
        av_dict_set(&opts, "preset", "superfast", 0);
        av_dict_set(&opts, "x264-params", "threads=2:bframes=0:rc-lookahead=0:sync-lookahead=0", 0);
      } else {  // VP9
        // For libvpx a zero bit rate with a CRF is constant-quality mode; the realtime deadline,
        // cpu-used 6 and row multithreading favour speed.
        venc->bit_rate = 0;
        av_dict_set(&opts, "crf", crf.c_str(), 0);
        av_dict_set(&opts, "deadline", "realtime", 0);
        av_dict_set(&opts, "cpu-used", "6", 0);
        av_dict_set(&opts, "row-mt", "1", 0);
      }
    }
    // Containers that want global headers get the codec's setup data once in the file header
    // instead of in the stream.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int err = avcodec_open2(venc, codec, &opts);
    av_dict_free(&opts);
    Check(err, "cannot start the video encoder");
    Check(avcodec_parameters_from_context(vst->codecpar, venc), "cannot start the video encoder");
    vst->time_base = venc->time_base;
    vst->avg_frame_rate = venc->framerate;

    vframe = av_frame_alloc();
    if (!vframe) Fail("out of memory");
    vframe->format = venc->pix_fmt;
    vframe->width = size.w;
    vframe->height = size.h;
    // Copied so av_image_fill_black paints the black that fits the frame's range and matrix.
    vframe->color_range = venc->color_range;
    vframe->colorspace = venc->colorspace;
    Check(av_frame_get_buffer(vframe, 0), "out of memory");

    // The picture as the window shows it: letterboxed in the frame, on
    // whole chroma samples.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(venc->pix_fmt);
    // The chroma step is 2 x 2 for YUV420P and 1 x 1 for BGR0; size and corner are rounded down to
    // multiples of it. A 1067-wide rectangle becomes 1066, at x = (1280 - 1066) / 2 = 107, rounded
    // to 106.
    const int ax = 1 << desc->log2_chroma_w;
    const int ay = 1 << desc->log2_chroma_h;
    rect = LetterboxRect(size.w, size.h, options.aspect);
    rect.w = std::max(ax, rect.w / ax * ax);
    rect.h = std::max(ay, rect.h / ay * ay);
    rect.x = (size.w - rect.w) / 2 / ax * ax;
    rect.y = (size.h - rect.h) / 2 / ay * ay;
    k = PrescaleFactors(rect.w, rect.h);
    // Screen width times k.w by screen height times k.h RGB pixels, 3 bytes each.
    prescaled.resize(size_t(kScreenWidth) * k.w * kScreenHeight * k.h * 3);
    sws = sws_getContext(kScreenWidth * k.w, kScreenHeight * k.h, AV_PIX_FMT_RGB24, rect.w, rect.h, venc->pix_fmt,
                         SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!sws) Fail("cannot scale the picture");
    // For YUV output: full-range RGB in (source range 1), limited-range BT.709 out (destination
    // 0), keeping the brightness, contrast and saturation already set; the getter is called only
    // to read those three.
    if (!f.lossless) {
      const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
      int* inv = nullptr;
      int* table = nullptr;
      int src_range = 0, dst_range = 0, brightness = 0, contrast = 0, saturation = 0;
      sws_getColorspaceDetails(sws, &inv, &src_range, &table, &dst_range, &brightness, &contrast, &saturation);
      sws_setColorspaceDetails(sws, coefficients, 1, coefficients, 0, brightness, contrast, saturation);
    }
  }

  void OpenAudio(const Format& f) {
    const AVCodec* codec = avcodec_find_encoder_by_name(f.audio);
    ast = avformat_new_stream(oc, nullptr);
    aenc = avcodec_alloc_context3(codec);
    if (!ast || !aenc) Fail("out of memory");
    // 44.1 kHz when the encoder takes it, otherwise its first rate (Opus: 48 kHz).
    audio_rate = kSampleRate;
    // The list ends with 0; a null list means any rate, and kSampleRate stays.
    if (codec->supported_samplerates) {
      bool found = false;
      for (const int* r = codec->supported_samplerates; *r; ++r) found |= *r == kSampleRate;
      if (!found) audio_rate = codec->supported_samplerates[0];
    }
    aenc->sample_rate = audio_rate;
    // The first listed format, replaced by S16 when S16 appears anywhere in the list.
    aenc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    if (codec->sample_fmts)
      for (const AVSampleFormat* s = codec->sample_fmts; *s != AV_SAMPLE_FMT_NONE; ++s)
        if (*s == AV_SAMPLE_FMT_S16) aenc->sample_fmt = AV_SAMPLE_FMT_S16;  // no conversion when it takes ours
    av_channel_layout_default(&aenc->ch_layout, 2);
    aenc->time_base = AVRational{1, audio_rate};
    if (!f.lossless) aenc->bit_rate = 192000;
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(aenc, codec, nullptr), "cannot start the audio encoder");
    Check(avcodec_parameters_from_context(ast->codecpar, aenc), "cannot start the audio encoder");
    ast->time_base = aenc->time_base;
    // Variable-size encoders, and those reporting no frame_size, get one tick's worth of samples
    // per frame; the others must get exactly frame_size, such as 1024 for AAC.
    audio_frame_size = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || aenc->frame_size <= 0
                           ? audio_rate / kTicksPerSecond
                           : aenc->frame_size;

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    // Interleaved stereo S16 at kSampleRate in, the encoder's layout, format and rate out; samples
    // the resampler holds back are flushed by FinishAudio.
    Check(swr_alloc_set_opts2(&swr, &aenc->ch_layout, aenc->sample_fmt, audio_rate, &stereo, AV_SAMPLE_FMT_S16,
                              kSampleRate, 0, nullptr),
          "cannot convert the music");
    Check(swr_init(swr), "cannot convert the music");
    // Bridges the resampler's uneven output and the encoder's fixed frame size;
    // av_audio_fifo_write grows it as needed.
    fifo = av_audio_fifo_alloc(aenc->sample_fmt, 2, audio_frame_size * 2);
    aframe = av_frame_alloc();
    if (!fifo || !aframe) Fail("out of memory");
  }

  // Hands a frame (or the end, nullptr) to an encoder and writes what comes out.
  void Encode(AVCodecContext* enc, AVStream* st, AVFrame* frame) {
    // A null frame starts the encoder's flush; the loop then takes packets until EAGAIN (more
    // input wanted) or EOF (fully flushed).
    Check(avcodec_send_frame(enc, frame), "cannot encode");
    for (;;) {
      const int err = avcodec_receive_packet(enc, packet);
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
      Check(err, "cannot encode");
      // The muxer may have changed the stream's time base when writing the header, so each packet
      // is rescaled from the encoder's.
      av_packet_rescale_ts(packet, enc->time_base, st->time_base);
      packet->stream_index = st->index;
      const int w = av_interleaved_write_frame(oc, packet);
      if (w < 0) Fail("cannot write (" + AvError(w) + ")");
      CheckWritten();
    }
  }

  // Enlarges the screen by k, scales it into vframe's letterbox rectangle and encodes it, once per
  // tick from AddFrame.
  void AddVideo(const uint8_t* rgb) {
    // Whole-number nearest pre-scale.
    const int pw = kScreenWidth * k.w;
    uint8_t* out = prescaled.data();
    for (int y = 0; y < kScreenHeight; ++y) {
      uint8_t* row = out;
      const uint8_t* in = rgb + size_t(y) * kScreenWidth * 3;
      for (int x = 0; x < kScreenWidth; ++x, in += 3)
        for (int i = 0; i < k.w; ++i, row += 3) std::memcpy(row, in, 3);
      // Each screen row is built once, pixels repeated k.w times, then copied into the k.h - 1
      // rows below: k = {3, 4} turns one 320-pixel row into four 960-pixel rows.
      for (int j = 1; j < k.h; ++j) std::memcpy(out + size_t(j) * pw * 3, out, size_t(pw) * 3);
      out += size_t(pw) * 3 * k.h;
    }
    // The encoder may still reference the previous frame's buffers; this gives vframe buffers of
    // its own before they are overwritten.
    Check(av_frame_make_writable(vframe), "out of memory");
    ptrdiff_t linesizes[4];
    for (int i = 0; i < 4; ++i) linesizes[i] = vframe->linesize[i];
    // The whole frame is blacked first, so the bars around the rectangle are black in every frame.
    av_image_fill_black(vframe->data, linesizes, AVPixelFormat(vframe->format), vframe->color_range, vframe->width,
                        vframe->height);
    // The picture's corner in each plane of the frame.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(vframe->format));
    uint8_t* dst[4] = {};
    // The first component met in a plane sets its pointer; in YUV, components 1 and 2 are chroma
    // and their corner shrinks by the subsampling, so (106, 80) becomes (53, 40). step is that
    // component's bytes per pixel.
    for (int c = 0; c < desc->nb_components; ++c) {
      const int plane = desc->comp[c].plane;
      if (dst[plane]) continue;
      const bool chroma = (c == 1 || c == 2) && !(desc->flags & AV_PIX_FMT_FLAG_RGB);
      const int x = chroma ? rect.x >> desc->log2_chroma_w : rect.x;
      const int y = chroma ? rect.y >> desc->log2_chroma_h : rect.y;
      dst[plane] = vframe->data[plane] + size_t(y) * vframe->linesize[plane] + size_t(x) * desc->comp[c].step;
    }
    const uint8_t* src[1] = {prescaled.data()};
    const int src_stride[1] = {pw * 3};
    sws_scale(sws, src, src_stride, 0, kScreenHeight * k.h, dst, vframe->linesize);
    vframe->pts = frames;
    Encode(venc, vst, vframe);
  }

  // Encodes whole encoder frames from the queue; at the end also the rest,
  // up to `limit` samples in all.
  void DrainAudio(bool last, int64_t limit = INT64_MAX) {
    // With frame size 1024 and 2500 queued, two frames go now and 452 wait. With last, those 452
    // go as a short frame, or padded with silence to 1024 when the encoder takes neither a small
    // last frame nor variable sizes. limit keeps audio_pts from passing it.
    while ((av_audio_fifo_size(fifo) >= audio_frame_size || (last && av_audio_fifo_size(fifo) > 0)) &&
           audio_pts < limit) {
      const int n = int(std::min<int64_t>(std::min(audio_frame_size, av_audio_fifo_size(fifo)), limit - audio_pts));
      av_frame_unref(aframe);
      aframe->format = aenc->sample_fmt;
      aframe->sample_rate = audio_rate;
      Check(av_channel_layout_copy(&aframe->ch_layout, &aenc->ch_layout), "out of memory");
      const bool pad = n < audio_frame_size && !(aenc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) &&
                       !(aenc->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
      aframe->nb_samples = pad ? audio_frame_size : n;
      Check(av_frame_get_buffer(aframe, 0), "out of memory");
      // Silence over the whole frame first; the read then fills its first n samples.
      if (pad) av_samples_set_silence(aframe->data, 0, audio_frame_size, 2, aenc->sample_fmt);
      if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(aframe->data), n) != n) Fail("cannot convert the music");
      aframe->pts = audio_pts;
      audio_pts += n;
      Encode(aenc, ast, aframe);
    }
  }

  // Converts count samples and appends them to the queue; a null input with count 0 drains what
  // the resampler still holds.
  void Queue(const uint8_t** in, int count) {
    // An upper bound on the output, counting held samples; at least one sample is allocated so a
    // flush with nothing held still gets a buffer.
    const int room = swr_get_out_samples(swr, count);
    if (room < 0) Fail("cannot convert the music");
    uint8_t** converted = nullptr;
    int linesize = 0;
    Check(av_samples_alloc_array_and_samples(&converted, &linesize, 2, std::max(room, 1), aenc->sample_fmt, 0),
          "out of memory");
    const int got = swr_convert(swr, converted, room, in, count);
    const int written = got > 0 ? av_audio_fifo_write(fifo, reinterpret_cast<void**>(converted), got) : got;
    av_freep(&converted[0]);
    av_freep(&converted);
    // Fails when conversion returned an error or the queue took fewer samples than converted; the
    // buffers are freed first.
    if (got < 0 || written < got) Fail("cannot convert the music");
  }

  void AddAudio(const int16_t* samples) {
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    Queue(in, kSamplesPerTick);
    DrainAudio(false);
  }

  // Flushes the resampler, brings the audio to the video's length, then flushes the encoder.
  void FinishAudio() {
    Queue(nullptr, 0);  // what the resampler still holds
    // Exactly the samples of the frames recorded, no more and no fewer.
    const int64_t total = int64_t(frames) * audio_rate / kTicksPerSecond;
    const int64_t have = audio_pts + av_audio_fifo_size(fifo);
    if (have < total) {
      const int missing = int(total - have);
      uint8_t** silence = nullptr;
      int linesize = 0;
      Check(av_samples_alloc_array_and_samples(&silence, &linesize, 2, missing, aenc->sample_fmt, 0),
            "out of memory");
      av_samples_set_silence(silence, 0, missing, 2, aenc->sample_fmt);
      const int written = av_audio_fifo_write(fifo, reinterpret_cast<void**>(silence), missing);
      av_freep(&silence[0]);
      av_freep(&silence);
      if (written < missing) Fail("out of memory");
    }
    DrainAudio(true, total);
    Encode(aenc, ast, nullptr);
  }
};

// Errors only, so encoder messages do not break into the progress line; this level holds for all
// of FFmpeg in the process.
VideoRecorder::VideoRecorder(const RecordOptions& options) : impl_(std::make_unique<Impl>()) {
  av_log_set_level(AV_LOG_ERROR);  // the encoders' chatter stays out of the progress
  // Set before Open so messages name the file as given; Open replaces file and part with the
  // resolved target.
  impl_->file = options.file;
  impl_->part = options.file;
  impl_->part += ".part";
  impl_->name = options.file.string();
  impl_->Open(options);
}

// A recorder dropped before Finish completes loses its .part; ShowOutput resets it to remove a
// partial video.
VideoRecorder::~VideoRecorder() {
  if (impl_ && !impl_->finished) Abandon();
}

// Does nothing after Finish or after a failure freed the context; frames grows only once both
// video and audio of the tick went through, since any failure throws first.
void VideoRecorder::AddFrame(const uint8_t* rgb, const int16_t* samples) {
  if (impl_->finished || !impl_->oc) return;
  impl_->AddVideo(rgb);
  impl_->AddAudio(samples);
  ++impl_->frames;
}

// Both encoders are flushed, the trailer written, pb closed on its own to catch a last write
// error, then everything freed and renamed. finished is set only after the rename; a Fail on the
// way has already removed the .part.
void VideoRecorder::Finish() {
  Impl& m = *impl_;
  if (m.finished || !m.oc) return;
  m.Encode(m.venc, m.vst, nullptr);
  m.FinishAudio();
  const int err = av_write_trailer(m.oc);
  if (err < 0) m.Fail("cannot write (" + AvError(err) + ")");
  m.CheckWritten();
  const int closed = avio_closep(&m.oc->pb);
  if (closed < 0) m.Fail("cannot write (" + AvError(closed) + ")");
  m.Close();
  std::error_code ec;
  std::filesystem::rename(m.part, m.file, ec);
  if (ec) m.Fail("cannot rename " + m.part.filename().string() + " (" + ec.message() + ")");
  m.finished = true;
}

// Frees everything and removes the .part, so no file is left behind; an error from the removal is
// ignored.
void VideoRecorder::Abandon() {
  impl_->Close();
  std::error_code ec;
  std::filesystem::remove(impl_->part, ec);
}

int VideoRecorder::Frames() const { return impl_->frames; }
bool VideoRecorder::Finished() const { return impl_->finished; }
const std::filesystem::path& VideoRecorder::File() const { return impl_->file; }
