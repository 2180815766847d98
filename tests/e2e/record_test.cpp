// Recording to a video file, read back with FFmpeg's libraries: streams,
// codecs, one frame per tick, the music in step, the picture against the
// captured frames; and outputs that cannot be written, for --record and
// --capture alike.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/e2e_util.h"

namespace {

namespace fs = std::filesystem;
using e2e::Show;

constexpr int kFps = 30;

struct Video {
  int streams = 0;
  std::string video_codec, audio_codec;
  int width = 0, height = 0;
  AVRational frame_rate{0, 1};
  std::vector<int64_t> frame_pts;  // in ticks
  double video_start = -1;         // seconds
  double audio_start = -1;
  int audio_rate = 0;
  int audio_frame_size = 0;
  std::vector<int16_t> audio;      // interleaved stereo, as decoded
  std::vector<uint8_t> rgb;        // the kept frame, RGB

  // Whether the decoded sound lasts `ticks` ticks, to within one audio frame
  // and the lead a container gives the sound over the picture (where it
  // hands the encoder's priming to the decoder).
  bool AudioLasts(int ticks) const {
    const int64_t expected = int64_t(audio_rate) * ticks / kFps;
    const int64_t lead = std::max<int64_t>(0, std::llround((video_start - audio_start) * audio_rate));
    return std::llabs(int64_t(audio.size() / 2) - expected) <= audio_frame_size + lead;
  }
};

// Decodes the whole file; keeps frame `keep` as RGB.
bool ReadVideo(const fs::path& file, int keep, Video& v) {
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, file.c_str(), nullptr, nullptr) < 0) return false;
  bool ok = avformat_find_stream_info(fc, nullptr) >= 0;
  v.streams = int(fc->nb_streams);
  std::vector<AVCodecContext*> dec(fc->nb_streams, nullptr);
  for (unsigned i = 0; ok && i < fc->nb_streams; ++i) {
    const AVCodecParameters* par = fc->streams[i]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) return false;
    dec[i] = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec[i], par);
    dec[i]->pkt_timebase = fc->streams[i]->time_base;
    ok = avcodec_open2(dec[i], codec, nullptr) >= 0;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      v.video_codec = codec->name;
      v.width = par->width;
      v.height = par->height;
      v.frame_rate = fc->streams[i]->avg_frame_rate;
    } else {
      v.audio_codec = codec->name;
      v.audio_rate = par->sample_rate;
      v.audio_frame_size = par->frame_size;
    }
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwrContext* swr = nullptr;
  auto take = [&](unsigned s) {
    while (avcodec_receive_frame(dec[s], frame) >= 0) {
      if (dec[s]->codec_type == AVMEDIA_TYPE_VIDEO) {
        const int64_t pts = av_rescale_q(frame->best_effort_timestamp, fc->streams[s]->time_base, {1, kFps});
        if (v.video_start < 0) v.video_start = double(frame->best_effort_timestamp) * av_q2d(fc->streams[s]->time_base);
        if (int(v.frame_pts.size()) == keep) {
          v.rgb.assign(size_t(frame->width) * frame->height * 3, 0);
          SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_RGB24, SWS_POINT | SWS_ACCURATE_RND, nullptr,
                                           nullptr, nullptr);
          const int cs = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
          sws_setColorspaceDetails(sws, sws_getCoefficients(cs), frame->color_range == AVCOL_RANGE_JPEG,
                                   sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
          uint8_t* dst[1] = {v.rgb.data()};
          const int stride[1] = {frame->width * 3};
          sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
          sws_freeContext(sws);
        }
        v.frame_pts.push_back(pts);
      } else {
        if (v.audio_start < 0) v.audio_start = double(frame->best_effort_timestamp) * av_q2d(fc->streams[s]->time_base);
        if (!swr) {
          AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
          swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, frame->sample_rate, &frame->ch_layout,
                              AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
          swr_init(swr);
        }
        const size_t at = v.audio.size();
        v.audio.resize(at + 2 * size_t(frame->nb_samples));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(v.audio.data() + at)};
        const int got = swr_convert(swr, out, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
        v.audio.resize(at + 2 * size_t(std::max(got, 0)));
      }
    }
  };
  while (ok && av_read_frame(fc, pkt) >= 0) {
    const unsigned s = unsigned(pkt->stream_index);
    if (avcodec_send_packet(dec[s], pkt) >= 0) take(s);
    av_packet_unref(pkt);
  }
  for (unsigned s = 0; s < dec.size(); ++s) {
    avcodec_send_packet(dec[s], nullptr);
    take(s);
    avcodec_free_context(&dec[s]);
  }
  swr_free(&swr);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avformat_close_input(&fc);
  return ok;
}

// The 320 x 200 frame as the window shows it at w x h: whole-number nearest
// pre-scale, then a smooth scale to the 4:3 picture.
std::vector<uint8_t> ScaleLikeTheWindow(const e2e::Png& png, int w, int h) {
  const int kw = w / png.w, kh = h / png.h;
  std::vector<uint8_t> mid(size_t(png.w) * kw * png.h * kh * 3), out(size_t(w) * h * 3);
  for (int y = 0; y < png.h * kh; ++y)
    for (int x = 0; x < png.w * kw; ++x)
      for (int c = 0; c < 3; ++c)
        mid[(size_t(y) * png.w * kw + x) * 3 + c] = png.rgb[(size_t(y / kh) * png.w + x / kw) * 3 + c];
  SwsContext* sws = sws_getContext(png.w * kw, png.h * kh, AV_PIX_FMT_RGB24, w, h, AV_PIX_FMT_RGB24,
                                   SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  const uint8_t* src[1] = {mid.data()};
  const int src_stride[1] = {png.w * kw * 3};
  uint8_t* dst[1] = {out.data()};
  const int dst_stride[1] = {w * 3};
  sws_scale(sws, src, src_stride, 0, png.h * kh, dst, dst_stride);
  sws_freeContext(sws);
  return out;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
  const double mse = sum / double(a.size());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// A recording and a capture of the same ticks in one run; the video read back
// against the frames and the music of the capture.
TEST(Record, EachFormatReadsBackFrameByTickWithTheMusicInStep) {
  struct Case {
    const char* file;
    bool lossless;
    const char* video;
    const char* audio;
    double min_psnr;
  };
  const Case cases[] = {
      {"show.mp4", false, "h264", "aac", 35},
      {"show.mkv", false, "h264", "aac", 35},
      {"show.mkv", true, "ffv1", "flac", 60},  // the scaled picture exactly
      {"show.webm", false, "vp9", "opus", 35},
  };
  constexpr int kTicks = 60, kKeep = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.lossless ? " --lossless" : ""));
    const auto dir = e2e::TempDir("record");
    std::vector<std::string> args = {"--data", SEITSEMAN_DATA_DIR, "--part", "7", "--from", "1", "--to",
                                     std::to_string(kTicks), "--record", (dir / c.file).string(), "--capture",
                                     (dir / "frames").string()};
    if (c.lossless) args.push_back("--lossless");
    const auto r = Show(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / (std::string(c.file) + ".part")));

    Video v;
    ASSERT_TRUE(ReadVideo(dir / c.file, kKeep, v));
    EXPECT_EQ(v.streams, 2);
    EXPECT_EQ(v.video_codec, c.video);
    EXPECT_EQ(v.audio_codec, std::string(c.audio));
    EXPECT_EQ(v.width, 1280);
    EXPECT_EQ(v.height, 960);
    EXPECT_EQ(av_q2d(v.frame_rate), 30.0);
    ASSERT_EQ(v.frame_pts.size(), size_t(kTicks));
    for (int k = 0; k < kTicks; ++k) EXPECT_EQ(v.frame_pts[size_t(k)] - v.frame_pts[0], k) << "frame " << k;

    // Two seconds of music, starting with the first frame.
    EXPECT_TRUE(v.AudioLasts(kTicks)) << v.audio.size() / 2 << " samples at " << v.audio_rate << " Hz";
    EXPECT_LT(std::abs(v.video_start - v.audio_start), 1.0 / kFps);
    e2e::Wav wav;
    ASSERT_TRUE(e2e::ReadWav(dir / "frames" / "music.wav", wav));
    if (c.lossless) {
      EXPECT_TRUE(v.audio == wav.samples) << "the music differs from the capture's";
    }

    e2e::Png png;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", kKeep + 1);
    ASSERT_TRUE(e2e::ReadPng(dir / "frames" / name, png));
    EXPECT_GT(Psnr(v.rgb, ScaleLikeTheWindow(png, 1280, 960)), c.min_psnr);
  }
}

// Other sizes keep the picture's proportion inside the frame, as the window
// does: 4:3 (or square pixels) centred between black bars.
TEST(Record, SizeAndSquarePixels) {
  struct Case {
    std::vector<std::string> args;
    int w, h;
    int bar_x, bar_y;  // a pixel that must be black, or -1
  };
  const Case cases[] = {
      {{"--size", "640x480"}, 640, 480, -1, -1},
      {{"--no-aspect"}, 1280, 800, -1, -1},
      {{"--size", "1920x1080"}, 1920, 1080, 100, 540},  // bars left and right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto dir = e2e::TempDir("record_size");
    std::vector<std::string> args = {"--data", SEITSEMAN_DATA_DIR, "--part", "7", "--to", "3", "--record",
                                     (dir / "s.mkv").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = Show(args);
    ASSERT_EQ(r.status, 0) << r.err;
    Video v;
    ASSERT_TRUE(ReadVideo(dir / "s.mkv", 2, v));
    EXPECT_EQ(v.width, c.w);
    EXPECT_EQ(v.height, c.h);
    EXPECT_EQ(v.frame_pts.size(), 3u);
    if (c.bar_x >= 0) {
      const uint8_t* p = &v.rgb[(size_t(c.bar_y) * c.w + c.bar_x) * 3];
      EXPECT_LE(p[0] + p[1] + p[2], 6) << "not black: " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    }
  }
}

// Ctrl+C, SIGTERM and SIGHUP end a recording or a capture where it is:
// the video finalised and playable, the frames and music.wav holding the
// ticks said, status 0.
TEST(Record, StopSignalsLeaveAPlayableFileUpToThatTick) {
  struct Case {
    const char* signal;  // for timeout -s
    const char* said;
    bool capture;
  };
  const Case cases[] = {
      {"INT", "Ctrl\\+C", false},
      {"TERM", "SIGTERM", false},
      {"HUP", "SIGHUP", false},
      {"TERM", "SIGTERM", true},
      {"HUP", "SIGHUP", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal) + (c.capture ? " capture" : " record"));
    const auto dir = e2e::TempDir("record_interrupt");
    const fs::path out = dir / (c.capture ? "frames" : "cut.mp4");
    // The signal comes once the progress has passed tick 300, whatever the
    // machine's pace; the creatures and the tunnel run on to tick 1400.
    const char* script =
        "sig=$1; shift; \"$@\" 2>\"$0.err\" & pid=$!; "
        "while kill -0 $pid 2>/dev/null && ! grep -q 'ing: tick 300' \"$0.err\"; do sleep 0.1; done; "
        "kill -s $sig $pid; wait $pid; status=$?; cat \"$0.err\" >&2; exit $status";
    const auto r = e2e::Run("/bin/sh", {"-c", script, (dir / "show").string(), c.signal, SEITSEMAN_BIN, "--data",
                                        SEITSEMAN_DATA_DIR, "--part", "6", c.capture ? "--capture" : "--record",
                                        out.string()});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex(std::string("stopped by ") + c.said + " at tick (\\d+)")))
        << r.err;
    const int ticks = std::stoi(m[1]);
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.capture) {
      EXPECT_TRUE(fs::exists(out / "frame_000001.png"));
      char last[32];
      std::snprintf(last, sizeof last, "frame_%06d.png", ticks);
      EXPECT_TRUE(fs::exists(out / last));
      e2e::Wav wav;
      ASSERT_TRUE(e2e::ReadWav(out / "music.wav", wav));
      EXPECT_EQ(wav.samples.size(), size_t(ticks) * 1470 * 2);
    } else {
      EXPECT_FALSE(fs::exists(dir / "cut.mp4.part"));
      Video v;
      ASSERT_TRUE(ReadVideo(out, 0, v));
      EXPECT_EQ(v.frame_pts.size(), size_t(ticks));
      EXPECT_TRUE(v.AudioLasts(ticks)) << v.audio.size() / 2 << " samples";
    }
  }
}

// Outputs that cannot be made or written: the message names the file, the
// status says so, and no partial video is left.
TEST(Record, OutputsThatCannotBeWritten) {
  struct Case {
    std::vector<std::string> args;  // OUT stands for the scratch folder
    int status;
    const char* message;
    const char* shell;  // run under /bin/sh with this prefix, or nullptr
    bool one_line = true;  // the message is all of stderr
  };
  const Case cases[] = {
      {{"--record", "OUT/show.avi"}, 2, "show.avi: cannot record to '.avi'; available: .mp4", nullptr},
      {{"--record", "OUT/show.mp4", "--lossless"}, 2, "--lossless needs .mkv", nullptr},
      {{"--record", "OUT/show.mp4", "--size", "1281x960"}, 2, "even", nullptr, false},
      {{"--from", "5"}, 2, "--capture or --record", nullptr, false},
      {{"--record", "OUT/show.mp4", "--quality", "52"}, 2, "show.mp4: --quality for H.264 is 0 to 51 (not 52)",
       nullptr},
      {{"--record", "OUT/show.webm", "--quality", "64"}, 2, "--quality must be a whole number from 0 to 63", nullptr,
       false},
      {{"--record", "OUT/show.mkv", "--lossless", "--quality", "10"}, 2, "--quality does not go with --lossless",
       nullptr, false},
      {{"--record", "OUT/plain/show.mp4"}, 1, "OUT/plain/show.mp4: cannot write (Not a directory)", nullptr},
      {{"--record", "OUT/none/show.mp4"}, 1, "OUT/none/show.mp4: cannot write (No such file or directory)", nullptr},
      {{"--record", "/sys/show.mp4"}, 1, "/sys/show.mp4: cannot write (", nullptr},  // a folder nobody may write in
      // Found before the first frame, not when the finished video cannot
      // take its place.
      {{"--record", "OUT/folder.mp4"}, 1, "OUT/folder.mp4: cannot write: it is a folder, not a regular file",
       nullptr},
      {{"--record", "OUT/fifo.mp4"}, 1, "OUT/fifo.mp4: cannot write: it is a FIFO, not a regular file", nullptr},
      {{"--capture", "OUT/frames"}, 1, "OUT/frames/music.wav: cannot write: it is a FIFO, not a regular file",
       nullptr},
      {{"--capture", "/proc"}, 1, "/proc/music.wav: cannot write", nullptr},
      {{"--capture", "OUT/plain/frames"}, 1, "cannot make the capture folder", nullptr},
      // A file size limit fails like a full disk.
      {{"--record", "OUT/show.mp4"}, 1, "OUT/show.mp4: cannot write (File too large)",
       "ulimit -f 400; exec \"$0\" \"$@\"", false},
  };
  for (const Case& c : cases) {
    const auto dir = e2e::TempDir("record_errors");
    std::ofstream(dir / "plain") << "a plain file\n";
    fs::create_directories(dir / "folder.mp4");
    fs::create_directories(dir / "frames");
    ASSERT_EQ(mkfifo((dir / "fifo.mp4").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "frames" / "music.wav").c_str(), 0644), 0);
    const std::set<fs::path> fixture = {"plain", "folder.mp4", "fifo.mp4", "frames"};
    std::vector<std::string> args;
    if (c.shell) args = {"-c", c.shell, SEITSEMAN_BIN};
    args.insert(args.end(), {"--data", SEITSEMAN_DATA_DIR, "--part", "7"});
    for (std::string a : c.args) {
      if (a.rfind("OUT", 0) == 0) a = dir.string() + a.substr(3);
      args.push_back(a);
    }
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const auto r = e2e::Run(c.shell ? "/bin/sh" : SEITSEMAN_BIN, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::string message = c.message;
    if (message.rfind("OUT", 0) == 0) message = dir.string() + message.substr(3);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    if (c.one_line) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_TRUE(fixture.count(entry.path().filename())) << "left behind: " << entry.path();
    for (const auto& entry : fs::directory_iterator(dir / "frames"))
      EXPECT_EQ(entry.path().filename(), "music.wav") << "left behind: " << entry.path();
  }
}

// A video named by a symbolic link is written where the link leads; the link
// stays a link.
TEST(Record, ThroughASymbolicLink) {
  const auto dir = e2e::TempDir("record_link");
  fs::create_directories(dir / "videos");
  fs::create_symlink("videos/real.mkv", dir / "link.mkv");
  const auto r = Show({"--data", SEITSEMAN_DATA_DIR, "--part", "7", "--to", "3", "--record",
                       (dir / "link.mkv").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.mkv"));
  Video v;
  ASSERT_TRUE(ReadVideo(dir / "videos" / "real.mkv", 0, v));
  EXPECT_EQ(v.frame_pts.size(), 3u);
  EXPECT_FALSE(fs::exists(dir / "videos" / "real.mkv.part"));
  EXPECT_FALSE(fs::exists(dir / "link.mkv.part"));
}

// A frame that cannot be written stops the capture: the frames before it
// and music.wav agree, and the status is 1.
TEST(Capture, FrameThatCannotBeWrittenStopsIt) {
  const auto dir = e2e::TempDir("capture_frame_error");
  fs::create_directories(dir / "frame_000005.png");  // in the way of the fifth frame
  const auto r = Show({"--data", SEITSEMAN_DATA_DIR, "--part", "7", "--capture", dir.string(), "--to", "20"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("frame_000005.png: cannot write"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(dir / "frame_000004.png"));
  EXPECT_FALSE(fs::exists(dir / "frame_000006.png"));
  e2e::Wav wav;
  ASSERT_TRUE(e2e::ReadWav(dir / "music.wav", wav));
  EXPECT_EQ(wav.samples.size(), 4u * 1470 * 2);
}

// Under a file size limit the capture stops like on a full disk: the frames
// and music.wav hold the same whole ticks, and the header counts them.
TEST(Capture, FileSizeLimitStopsItLikeAFullDisk) {
  const auto dir = e2e::TempDir("capture_size_limit");
  // 100 blocks of 512 bytes: music.wav's header and 8 ticks of music.
  const auto r = e2e::Run("/bin/sh", {"-c", "ulimit -f 100; exec \"$0\" \"$@\"", SEITSEMAN_BIN, "--data",
                                      SEITSEMAN_DATA_DIR, "--part", "7", "--capture", dir.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find((dir / "music.wav").string() + ": cannot write (File too large)"), std::string::npos) << r.err;
  int frames = 0;
  for (const auto& e : fs::directory_iterator(dir)) frames += e.path().extension() == ".png";
  EXPECT_EQ(frames, 8);
  EXPECT_TRUE(fs::exists(dir / "frame_000008.png"));
  e2e::Wav wav;
  ASSERT_TRUE(e2e::ReadWav(dir / "music.wav", wav));
  EXPECT_EQ(wav.samples.size(), 8u * 1470 * 2);
  EXPECT_EQ(fs::file_size(dir / "music.wav"), 44 + 8u * 1470 * 4);
}

// A fatal data error in the middle of the range: the capture says what it
// holds (music.wav matches the frames), a recording is not left half made.
TEST(Capture, FatalDataErrorIsSaidAndLeavesMatchingFiles) {
  const auto data = e2e::CopyData("fatal_mid_capture");
  fs::remove(data / "TONTO.PZX");  // the tunnel's, loaded after the creatures' 1000 ticks
  const auto dir = e2e::TempDir("fatal_capture");
  auto r = Show({"--data", data.string(), "--part", "6", "--from", "991", "--capture", (dir / "frames").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("TONTO.PZX"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("holds ticks 991 to 1000 only"), std::string::npos) << r.err;
  e2e::Wav wav;
  ASSERT_TRUE(e2e::ReadWav(dir / "frames" / "music.wav", wav));
  EXPECT_EQ(wav.samples.size(), 10u * 1470 * 2);
  EXPECT_TRUE(fs::exists(dir / "frames" / "frame_001000.png"));

  r = Show({"--data", data.string(), "--part", "6", "--from", "991", "--record", (dir / "show.mp4").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("show.mp4: not written, the show ended on an error"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "show.mp4"));
  EXPECT_FALSE(fs::exists(dir / "show.mp4.part"));
}

}  // namespace
