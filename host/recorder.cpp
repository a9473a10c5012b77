#include "host/recorder.h"

#include "host/portable/display_rgb.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::uint64_t FramesPerSecond = 70; // the display's retraces
constexpr int PipeBytes = 1 << 20;            // a few frames in flight between us and ffmpeg
constexpr int AudioFd = 3;                    // where ffmpeg reads the sound
constexpr std::size_t MaxVideoQueue = 3 * 70; // frames: longer than any sound encoder's block
constexpr int StallMs = 10000;                // an ffmpeg that takes nothing for this long hangs

std::string ErrnoText(int error) {
    return std::strerror(error);
}

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/bin:/usr/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        if (dir.empty())
            dir = ".";
        if (access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// Why the replacement rule would not let path be replaced, in words.
std::string RefusalText(const std::string& path, int error) {
    struct stat st {};
    if (error == EISDIR)
        return path + " is a directory";
    if (error == ENODEV)
        return path + " is not a regular file";
    if (error == EACCES && stat(path.c_str(), &st) == 0 &&
        ((st.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0))
        return path + " is write-protected";
    return path + ": " + ErrnoText(error);
}

// The smallest rate AAC takes that is not below rate.
std::uint32_t AacRate(std::uint32_t rate) {
    static const std::uint32_t rates[] = {7350,  8000,  11025, 12000, 16000, 22050, 24000,
                                          32000, 44100, 48000, 64000, 88200, 96000};
    for (const std::uint32_t r : rates) {
        if (r >= rate)
            return r;
    }
    return 96000;
}

std::vector<std::string> EncoderArgs(const Recorder& r) {
    // Both inputs say all there is to know: ffmpeg need not read ahead to find out.
    const std::vector<std::string> known = {"-probesize", "32", "-analyzeduration", "0"};
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel",
                                     "error",  "-nostdin",     "-y"};
    args.insert(args.end(), known.begin(), known.end());
    args.insert(args.end(), {"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", "320x200", "-r", "70",
                             "-i", "pipe:0"});
    if (r.HasAudio) {
        args.insert(args.end(), known.begin(), known.end());
        args.insert(args.end(),
                    {"-f", r.Format.Bits == 8 ? "u8" : "s16le", "-ar",
                     std::to_string(r.Format.Rate), "-ac", std::to_string(r.Format.Channels), "-i",
                     "pipe:" + std::to_string(AudioFd)});
    }
    // Pixels doubled, then rows stretched linearly to 4:3: sharp, and every row alike.
    args.insert(args.end(),
                {"-vf", "scale=640:400:flags=neighbor,format=yuv420p,scale=640:480:flags=bilinear",
                 "-c:v", "libx264", "-preset", "ultrafast", "-crf", "18", "-colorspace",
                 "smpte170m", "-color_range", "tv"});
    if (r.HasAudio && r.Mp4) {
        args.insert(args.end(),
                    {"-c:a", "aac", "-b:a", "192k", "-ar", std::to_string(AacRate(r.Format.Rate))});
    } else if (r.HasAudio) {
        args.insert(args.end(), {"-c:a", "flac"});
    }
    // "file:" keeps a colon in the name from being read as the start of a protocol.
    args.insert(args.end(), {"-f", r.Mp4 ? "mp4" : "matroska", "file:" + r.File.Temporary});
    return args;
}

void Fail(Recorder& r, const std::string& why) {
    if (!r.Failed) {
        r.Failed = true;
        r.Error = why;
    }
}

// Starts a program in a process group of its own, so that Ctrl+C at the terminal reaches
// only the demo, which then ends the recording in order; the program gets the signals'
// ordinary actions. Returns posix_spawn's error.
int SpawnAlone(pid_t& pid, const posix_spawn_file_actions_t& actions,
               std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                        POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc;
}

// The exit status of a child, waited for however many signals come meanwhile; -1 when lost.
int WaitChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

bool StartEncoder(Recorder& r) {
    std::vector<std::string> args = EncoderArgs(r);
    int video[2] = {-1, -1}, audio[2] = {-1, -1};
    if (pipe2(video, O_CLOEXEC) != 0 || (r.HasAudio && pipe2(audio, O_CLOEXEC) != 0)) {
        Fail(r, "cannot make a pipe: " + ErrnoText(errno));
        for (const int fd : {video[0], video[1], audio[0], audio[1]})
            if (fd >= 0)
                close(fd);
        return false;
    }
    // Our ends never block: Pump serves both at once. A smaller pipe only costs speed.
    fcntl(video[1], F_SETPIPE_SZ, PipeBytes);
    fcntl(video[1], F_SETFL, O_NONBLOCK);
    if (r.HasAudio) {
        fcntl(audio[1], F_SETPIPE_SZ, PipeBytes);
        fcntl(audio[1], F_SETFL, O_NONBLOCK);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, video[0], STDIN_FILENO);
    if (r.HasAudio)
        posix_spawn_file_actions_adddup2(&actions, audio[0], AudioFd);
    const int rc = SpawnAlone(r.Encoder, actions, args);
    posix_spawn_file_actions_destroy(&actions);
    close(video[0]);
    if (r.HasAudio)
        close(audio[0]);
    if (rc != 0) {
        r.Encoder = -1;
        close(video[1]);
        if (r.HasAudio)
            close(audio[1]);
        Fail(r, rc == ENOENT ? "ffmpeg was not found; install it (apt-get install ffmpeg)"
                             : "cannot start ffmpeg: " + ErrnoText(rc));
        return false;
    }
    r.VideoPipe = video[1];
    r.AudioPipe = r.HasAudio ? audio[1] : -1;
    return true;
}

// Writes what fits without waiting. False when ffmpeg has gone.
bool WriteSome(int fd, const std::uint8_t*& data, std::size_t& size) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

// Sends what the pipes take now. ffmpeg may wait for sound that the run has not made yet (a
// sound encoder takes whole blocks, up to a second long at low rates) while its picture pipe
// is full, so the picture is queued here rather than waited for, up to MaxVideoQueue frames
// (ffmpeg then is merely slower than the run). With all set, waits until everything is sent.
void Pump(Recorder& r, bool all) {
    std::size_t audioDone = 0;
    while (!r.Failed) {
        const bool video = !r.VideoOut.empty();
        const bool audio = r.AudioPipe >= 0 && audioDone < r.AudioOut.size();
        const bool wait = all ? video || audio : r.VideoOut.size() > MaxVideoQueue;
        pollfd fds[2]{};
        nfds_t n = 0;
        if (video)
            fds[n++] = {r.VideoPipe, POLLOUT, 0};
        if (audio)
            fds[n++] = {r.AudioPipe, POLLOUT, 0};
        if (n == 0)
            break;
        const int ready = poll(fds, n, wait ? StallMs : 0);
        if (ready < 0 && errno != EINTR)
            Fail(r, "cannot wait for ffmpeg: " + ErrnoText(errno));
        else if (ready == 0 && wait)
            Fail(r, "ffmpeg took nothing for " + std::to_string(StallMs / 1000) + " seconds");
        if (ready <= 0) {
            if (wait)
                continue;
            break;
        }
        if (video && fds[0].revents != 0) {
            const std::vector<std::uint8_t>& frame = r.VideoOut.front();
            const std::uint8_t* data = frame.data() + r.VideoSentBytes;
            std::size_t left = frame.size() - r.VideoSentBytes;
            if (!WriteSome(r.VideoPipe, data, left))
                Fail(r, "ffmpeg stopped taking the picture");
            r.VideoSentBytes = frame.size() - left;
            if (left == 0) {
                r.VideoOut.pop_front();
                r.VideoSentBytes = 0;
            }
        }
        if (audio && fds[n - 1].revents != 0) {
            const std::uint8_t* data = r.AudioOut.data() + audioDone;
            std::size_t left = r.AudioOut.size() - audioDone;
            if (!WriteSome(r.AudioPipe, data, left))
                Fail(r, "ffmpeg stopped taking the sound");
            audioDone = r.AudioOut.size() - left;
        }
    }
    r.AudioOut.erase(r.AudioOut.begin(),
                     r.AudioOut.begin() + static_cast<std::ptrdiff_t>(audioDone));
    if (r.Failed)
        r.VideoOut.clear();
}

// Moves the sound that plays before the end of the last frame sent to the pipe's queue; with
// pad, silence fills what the card did not make.
void DueAudio(Recorder& r, bool pad) {
    if (!r.HasAudio)
        return;
    const std::uint64_t target = r.Frames * r.Format.Rate / FramesPerSecond;
    const std::size_t frameBytes = BytesPerFrame(r.Format);
    const std::uint8_t silence = SilenceByte(r.Format);
    if (r.AudioSent < r.AudioLead) {
        const std::uint64_t lead = std::min(target, r.AudioLead) - r.AudioSent;
        r.AudioOut.insert(r.AudioOut.end(), static_cast<std::size_t>(lead) * frameBytes, silence);
        r.AudioSent += lead;
    }
    const std::uint64_t queued = r.AudioQueue.size() / frameBytes;
    const std::uint64_t n = r.AudioSent < target ? std::min(target - r.AudioSent, queued) : 0;
    const auto bytes = static_cast<std::ptrdiff_t>(static_cast<std::size_t>(n) * frameBytes);
    r.AudioOut.insert(r.AudioOut.end(), r.AudioQueue.begin(), r.AudioQueue.begin() + bytes);
    r.AudioQueue.erase(r.AudioQueue.begin(), r.AudioQueue.begin() + bytes);
    r.AudioSent += n;
    if (pad && r.AudioSent < target) {
        const std::uint64_t rest = target - r.AudioSent;
        r.AudioOut.insert(r.AudioOut.end(), static_cast<std::size_t>(rest) * frameBytes, silence);
        r.AudioSent = target;
    }
}

bool WaitEncoder(Recorder& r) {
    const int status = WaitChild(r.Encoder);
    r.Encoder = -1;
    if (status < 0) {
        Fail(r, "lost the ffmpeg process: " + ErrnoText(errno));
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    Fail(r, WIFEXITED(status) ? "ffmpeg failed (status " + std::to_string(WEXITSTATUS(status)) + ")"
                              : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(status)));
    return false;
}

// What ffprobe says of the new file: its count of the video stream's pictures, and any error
// it met on the way, all in one text.
std::string ProbeRecording(Recorder& r) {
    std::vector<std::string> args = {"ffprobe",
                                     "-v",
                                     "error",
                                     "-select_streams",
                                     "v:0",
                                     "-count_packets",
                                     "-show_entries",
                                     "stream=nb_read_packets",
                                     "-of",
                                     "csv=p=0",
                                     "file:" + r.File.Temporary};
    int out[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0)
        return "cannot make a pipe: " + ErrnoText(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = SpawnAlone(pid, actions, args);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (rc != 0) {
        close(out[0]);
        return rc == ENOENT ? "ffprobe was not found" : "cannot start ffprobe: " + ErrnoText(rc);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const int status = WaitChild(pid);
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "(ffprobe failed)";
    return text;
}

// An encoder may say it succeeded when its last write failed (a full disk at the trailer), so
// the file is flushed to disk and read back: it must hold every picture that was sent.
void CheckRecording(Recorder& r) {
    if (fsync(r.File.Fd) != 0) {
        Fail(r, ErrnoText(errno));
        return;
    }
    const std::uint64_t sent = r.Frames - std::min(r.Frames, r.FirstFrame);
    std::string said = ProbeRecording(r);
    if (said == std::to_string(sent) + "\n")
        return;
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    std::replace(said.begin(), said.end(), '\n', ' ');
    Fail(r, "the file written does not hold the whole recording of " + std::to_string(sent) +
                " frames (ffprobe: " + said + ")");
}

} // namespace

std::unique_ptr<Recorder> StartRecorder(const std::string& Path, std::string& Error) {
    auto r = std::make_unique<Recorder>();
    r->Mp4 = Path.ends_with(".mp4");
    if (!OnPath("ffmpeg")) {
        Error = "ffmpeg was not found; install it (apt-get install ffmpeg)";
        return nullptr;
    }
    if (!OnPath("ffprobe")) {
        Error = "ffprobe, which checks the finished recording, was not found; install ffmpeg, "
                "which brings it";
        return nullptr;
    }
    if (!OpenReplacement(Path.c_str(), r->File, 0666)) {
        Error = RefusalText(Path, errno);
        return nullptr;
    }
    r->OutPath = r->File.Target;
    std::signal(SIGPIPE, SIG_IGN); // a dead encoder shows as a failed write
    r->Rgb.resize(std::size_t{DisplayWidth} * DisplayHeight * 3);
    return r;
}

void RecordSoundOpened(Recorder& r, const AudioFormat& format) {
    if (r.HasAudio) {
        if (format != r.Format)
            Fail(r, "the sound card changed its format; a recording holds one");
        return;
    }
    if (r.Encoder >= 0) {
        Fail(r, "the sound card opened after the recording had begun");
        return;
    }
    r.HasAudio = true;
    r.Format = format;
    r.AudioLead = TicksAtRate(PcNow(), format.Rate);
    r.AudioSent = 0;
}

void RecordFrom(Recorder& r, Ticks start) {
    r.FirstFrame = (start * FramesPerSecond + PitHz - 1) / PitHz;
}

void RecordFrame(Recorder& r) {
    if (r.Failed)
        return;
    const std::uint64_t frame = PcNow() * FramesPerSecond / PitHz;
    if (r.Frames > frame)
        return;
    if (r.Frames < r.FirstFrame) {
        // Before the clip: the frames pass unseen, and the sound due by then unheard.
        r.Frames = std::min(frame + 1, r.FirstFrame);
        DueAudio(r, false);
        r.AudioOut.clear();
        if (r.Frames > frame)
            return;
    }
    if (r.Encoder < 0 && !StartEncoder(r))
        return;
    DisplayToRgb(r.Rgb.data());
    while (r.Frames <= frame) {
        r.VideoOut.push_back(r.Rgb);
        ++r.Frames;
        DueAudio(r, false);
    }
    Pump(r, false);
}

void RecordAudio(Recorder& r, const AudioFormat& format, const void* frames, std::uint32_t count) {
    if (r.Failed || count == 0)
        return;
    RecordSoundOpened(r, format); // the first frames open the sound; later ones must match
    if (r.Failed)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(frames);
    r.AudioQueue.insert(r.AudioQueue.end(), bytes,
                        bytes + std::size_t{count} * BytesPerFrame(format));
}

double RecordedSeconds(const Recorder& r) {
    return static_cast<double>(r.Frames - std::min(r.Frames, r.FirstFrame)) / FramesPerSecond;
}

bool FinishRecorder(Recorder& r, std::string& error) {
    if (r.Encoder < 0 && !r.Failed && r.FirstFrame > PcNow() * FramesPerSecond / PitHz)
        Fail(r, "the run ended before the time --start asks for");
    if (r.Encoder < 0 && !r.Failed)
        RecordFrame(r); // a run that ended before its first retrace still shows its picture
    if (!r.Failed) {
        DueAudio(r, true);
        Pump(r, true);
    }
    for (int* fd : {&r.VideoPipe, &r.AudioPipe}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    if (r.Encoder >= 0 && r.Failed)
        kill(r.Encoder, SIGKILL); // it may hang; what it wrote is thrown away anyway
    if (r.Encoder >= 0)
        WaitEncoder(r);
    if (!r.Failed)
        CheckRecording(r);
    if (!CloseReplacement(r.File, !r.Failed) && !r.Failed)
        Fail(r, "cannot name it " + r.OutPath + ": " + ErrnoText(errno));
    error = r.Error;
    return !r.Failed;
}
