#include "host/recorder.h"

#include "host/display_rgb.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int RecordWidth = 960; // 320x200 shown at 4:3
constexpr int RecordHeight = 720;

std::string TempBeside(const std::string& path, const char* suffix, std::string& error) {
    std::string name = path + ".XXXXXX";
    int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        return {};
    }
    close(fd);
    const std::string final = name + suffix;
    if (std::rename(name.c_str(), final.c_str()) != 0) {
        error = "cannot create a temporary file beside " + path + ": " + std::strerror(errno);
        std::remove(name.c_str());
        return {};
    }
    return final;
}

// Runs ffmpeg with args; with a pipe to its standard input when pipeFd is given.
pid_t Spawn(const std::vector<std::string>& args, int* pipeFd, std::string& error) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeFd != nullptr) {
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            posix_spawn_file_actions_destroy(&actions);
            return -1;
        }
        posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFd != nullptr)
        close(fds[0]);
    if (rc != 0) {
        error = rc == ENOENT ? "ffmpeg was not found; install it (apt-get install ffmpeg)"
                             : std::string("cannot start ffmpeg: ") + std::strerror(rc);
        if (pipeFd != nullptr)
            close(fds[1]);
        return -1;
    }
    if (pipeFd != nullptr)
        *pipeFd = fds[1];
    return pid;
}

bool Wait(pid_t pid, const char* what, std::string& error) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            error = std::string("lost the ffmpeg process (") + what + ")";
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    error = std::string("ffmpeg failed while ") + what;
    return false;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

const char* RawFormat(const AudioFormat& f) {
    return f.Bits == 8 ? "u8" : "s16le";
}

} // namespace

std::unique_ptr<Recorder> StartRecorder(const std::string& Path, std::string& Error) {
    auto r = std::make_unique<Recorder>();
    r->OutPath = Path;
    r->VideoPath = TempBeside(Path, ".mkv", Error);
    if (r->VideoPath.empty())
        return nullptr;
    r->AudioPath = TempBeside(Path, ".pcm", Error);
    if (r->AudioPath.empty()) {
        std::remove(r->VideoPath.c_str());
        return nullptr;
    }
    r->Audio = std::fopen(r->AudioPath.c_str(), "wb");
    if (r->Audio == nullptr) {
        Error = "cannot write " + r->AudioPath + ": " + std::strerror(errno);
        std::remove(r->VideoPath.c_str());
        std::remove(r->AudioPath.c_str());
        return nullptr;
    }
    std::signal(SIGPIPE, SIG_IGN); // a dead encoder shows as a failed write
    const std::string size = std::to_string(DisplayWidth) + "x" + std::to_string(DisplayHeight);
    const std::string scale = "scale=" + std::to_string(RecordWidth) + ":" +
                              std::to_string(RecordHeight) + ":flags=neighbor";
    r->Encoder = Spawn({"ffmpeg",   "-hide_banner", "-loglevel", "error",    "-nostdin",  "-y",
                        "-f",       "rawvideo",     "-pix_fmt",  "rgb24",    "-s",        size,
                        "-r",       "70",           "-i",        "pipe:0",   "-vf",       scale,
                        "-c:v",     "libx264",      "-preset",   "veryfast", "-crf",      "18",
                        "-pix_fmt", "yuv420p",      "-f",        "matroska", r->VideoPath},
                       &r->VideoPipe, Error);
    if (r->Encoder < 0) {
        std::fclose(r->Audio);
        std::remove(r->VideoPath.c_str());
        std::remove(r->AudioPath.c_str());
        return nullptr;
    }
    r->Rgb.resize(std::size_t{DisplayWidth} * DisplayHeight * 3);
    return r;
}

void RecordFrame(Recorder& r) {
    if (r.Failed)
        return;
    DisplayToRgb(r.Rgb.data());
    if (!WriteAll(r.VideoPipe, r.Rgb.data(), r.Rgb.size()))
        r.Failed = true;
}

void RecordAudio(Recorder& r, const AudioFormat& format, const void* frames, std::uint32_t count) {
    if (r.Failed || count == 0)
        return;
    if (!r.HasAudio) {
        r.Format = format;
        r.HasAudio = true;
    } else if (format.Rate != r.Format.Rate || format.Channels != r.Format.Channels ||
               format.Bits != r.Format.Bits) {
        r.Failed = true; // one sound track holds one format
        return;
    }
    const std::size_t bytes = std::size_t{count} * format.Channels * (format.Bits / 8u);
    if (std::fwrite(frames, 1, bytes, r.Audio) != bytes)
        r.Failed = true;
}

bool FinishRecorder(Recorder& r, std::string& Error) {
    bool ok = !r.Failed;
    if (r.Failed)
        Error = "writing to ffmpeg failed";
    close(r.VideoPipe);
    r.VideoPipe = -1;
    std::string waitError;
    if (!Wait(r.Encoder, "encoding the picture", waitError) && ok) {
        ok = false;
        Error = waitError;
    }
    if (std::fclose(r.Audio) != 0 && ok) {
        ok = false;
        Error = "cannot write the sound to " + r.AudioPath;
    }
    r.Audio = nullptr;

    if (ok) {
        std::vector<std::string> args = {"ffmpeg",   "-hide_banner", "-loglevel", "error",
                                         "-nostdin", "-y",           "-i",        r.VideoPath};
        if (r.HasAudio) {
            args.insert(args.end(),
                        {"-f", RawFormat(r.Format), "-ar", std::to_string(r.Format.Rate), "-ac",
                         std::to_string(r.Format.Channels), "-i", r.AudioPath, "-c:a", "aac",
                         "-b:a", "192k"});
        }
        args.insert(args.end(), {"-c:v", "copy", r.OutPath});
        const pid_t mux = Spawn(args, nullptr, Error);
        ok = mux >= 0 && Wait(mux, "joining picture and sound", Error);
        if (!ok)
            std::remove(r.OutPath.c_str());
    }
    std::remove(r.VideoPath.c_str());
    std::remove(r.AudioPath.c_str());
    return ok;
}
