#include "host/recorder.h"

#include "host/child_process.h"
#include "host/portable/display_rgb.h"
#include "process/stop_signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t FramesPerSecond = 70; // the display's retraces
constexpr int PipeBytes = 1 << 20;            // a few frames in flight between us and ffmpeg
constexpr int AudioFd = 3;                    // where ffmpeg reads the sound
constexpr int FolderFd = 4; // the new file's folder, where ffmpeg and ffprobe find it
constexpr std::size_t MaxVideoQueue = 3 * 70; // frames: longer than any sound encoder's block
constexpr int StallMs = 10000;                // an ffmpeg that takes nothing for this long hangs

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// The new file's name for ffmpeg and ffprobe, reached through its folder's descriptor at
// FolderFd: it holds while the folder is renamed or moved during the run. Without /dev/fd (a
// chroot without /proc) they take the path the new file was made under. "file:" keeps a
// colon in the name from being read as the start of a protocol.
std::string ChildPath(const Recorder& r) {
    if (access("/dev/fd/", X_OK) != 0)
        return "file:" + r.File.Temporary;
    return "file:/dev/fd/" + std::to_string(FolderFd) + "/" + r.File.TemporaryName;
}

// Hands the new file's folder to the child at FolderFd. Every descriptor handed over comes
// from above FolderFd (see Above), the folder's too, so no dup2 overwrites one still to come.
void AddFolder(posix_spawn_file_actions_t& actions, const Recorder& r) {
    posix_spawn_file_actions_adddup2(&actions, r.File.Folder, FolderFd);
}

// fd moved above the descriptors a child gets set (so that setting one never overwrites
// another that is still to be handed over); fd itself is closed. Stays fd when it cannot move.
int Above(int fd) {
    if (fd <= FolderFd) {
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, FolderFd + 1);
        if (moved >= 0) {
            close(fd);
            return moved;
        }
    }
    return fd;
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
    args.insert(args.end(), {"-f", r.Mp4 ? "mp4" : "matroska", ChildPath(r)});
    return args;
}

void Fail(Recorder& r, const std::string& why) {
    if (!r.Failed) {
        r.Failed = true;
        r.Error = why;
    }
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
    video[0] = Above(video[0]);
    if (r.HasAudio)
        audio[0] = Above(audio[0]);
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
    AddFolder(actions, r);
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
    if (all)
        RearmStopSignalFd();
    while (!r.Failed) {
        if (all && StopSignalCount() != r.Heard) {
            Fail(r, "a signal ended it before ffmpeg had taken the last frames");
            break;
        }
        const bool video = !r.VideoOut.empty();
        const bool audio = r.AudioPipe >= 0 && audioDone < r.AudioOut.size();
        const bool wait = all ? video || audio : r.VideoOut.size() > MaxVideoQueue;
        pollfd fds[3]{};
        nfds_t n = 0;
        if (video)
            fds[n++] = {r.VideoPipe, POLLOUT, 0};
        if (audio)
            fds[n++] = {r.AudioPipe, POLLOUT, 0};
        if (n == 0)
            break;
        const nfds_t pipes = n;
        if (all)
            fds[n++] = {StopSignalFd(), POLLIN, 0};
        const int ready = poll(fds, n, wait ? StallMs : 0);
        if (all && StopSignalCount() != r.Heard)
            continue; // the stop, told at the top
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
        if (audio && fds[pipes - 1].revents != 0) {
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
    int status = 0;
    const ChildWait end = WaitChild(r.Encoder, status, r.Heard);
    r.Encoder = -1;
    if (end == ChildWait::Stopped) {
        Fail(r, "a signal ended it before ffmpeg had finished the file");
        return false;
    }
    if (end == ChildWait::Lost) {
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
// it met on the way, all in one text. Unchecked is set, and the text empty, when a stop signal
// ended ffprobe first.
std::string ProbeRecording(Recorder& r) {
    std::vector<std::string> args = {"ffprobe",       "-v",
                                     "error",         "-select_streams",
                                     "v:0",           "-count_packets",
                                     "-show_entries", "stream=nb_read_packets",
                                     "-of",           "csv=p=0",
                                     ChildPath(r)};
    int out[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0)
        return "cannot make a pipe: " + ErrnoText(errno);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    AddFolder(actions, r);
    pid_t pid = -1;
    const int rc = SpawnAlone(pid, actions, args);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (rc != 0) {
        close(out[0]);
        return rc == ENOENT ? "ffprobe was not found" : "cannot start ffprobe: " + ErrnoText(rc);
    }
    int status = 0;
    ChildWait end = ReadToEnd(out[0], text, pid, r.Heard);
    if (end == ChildWait::Done)
        end = WaitChild(pid, status, r.Heard);
    if (end == ChildWait::Stopped) {
        r.Unchecked = true;
        return {};
    }
    if (end == ChildWait::Lost || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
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
    if (r.Unchecked || said == std::to_string(sent) + "\n")
        return;
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    std::replace(said.begin(), said.end(), '\n', ' ');
    Fail(r, "the file written does not hold the whole recording of " + std::to_string(sent) +
                " frames (ffprobe: " + said + ")");
}

} // namespace

std::unique_ptr<Recorder> StartRecorder(const std::string& path, std::string& error) {
    auto r = std::make_unique<Recorder>();
    r->Mp4 = path.ends_with(".mp4");
    if (!OnPath("ffmpeg")) {
        error = "ffmpeg was not found; install it (apt-get install ffmpeg)";
        return nullptr;
    }
    if (!OnPath("ffprobe")) {
        error = "ffprobe, which checks the finished recording, was not found; install ffmpeg, "
                "which brings it";
        return nullptr;
    }
    if (!OpenReplacement(path.c_str(), r->File, 0666)) {
        error = RefusalText(path, errno);
        return nullptr;
    }
    r->File.Folder = Above(r->File.Folder);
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
        // A card may not have made all of that sound yet (the Gravis Ultrasound makes a tick's
        // frames as it starts, a Sound Blaster a little ahead of its timer, whose rate beats
        // against the retrace's): what comes later for that stretch is left out as it comes.
        if (r.HasAudio && r.AudioSent < r.Frames * r.Format.Rate / FramesPerSecond) {
            const std::uint64_t target = r.Frames * r.Format.Rate / FramesPerSecond;
            r.AudioDrop += target - r.AudioSent;
            r.AudioSent = target;
        }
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
    const std::uint64_t dropped = std::min<std::uint64_t>(r.AudioDrop, count);
    r.AudioDrop -= dropped;
    const std::size_t frameBytes = BytesPerFrame(format);
    const auto* bytes = static_cast<const std::uint8_t*>(frames) + dropped * frameBytes;
    r.AudioQueue.insert(r.AudioQueue.end(), bytes, bytes + (count - dropped) * frameBytes);
}

double RecordedSeconds(const Recorder& r) {
    return static_cast<double>(r.Frames - std::min(r.Frames, r.FirstFrame)) / FramesPerSecond;
}

bool FinishRecorder(Recorder& r, std::string& error) {
    r.Heard = StopSignalCount(); // a stop from here on ends the waits for ffmpeg and ffprobe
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
        Fail(r, "cannot name it " + r.OutPath + ": " + ReplaceErrorText(errno));
    error = r.Error;
    return !r.Failed;
}
