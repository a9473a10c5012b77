// Feeds arbitrary bytes to the picture, sprite and palette readers as a file.
#include "demo/pictures.h"
#include "demo/screen.h"
#include "pc/host.h"
#include "pc/pc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct QuietHost : Host {
    TimeMode Mode() const override { return TimeMode::Virtual; }
};

const std::string& InputPath() {
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_pictures_XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            std::abort();
        }
        close(fd);
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QuietHost host;
    static const bool powered = (PcPowerOn(host), true);
    (void)powered;

    std::FILE* f = std::fopen(InputPath().c_str(), "wb");
    if (f == nullptr || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::abort();
    }
    LoadPcx(InputPath().c_str());
    byte bob[BobBytes];
    LoadBOB(bob, InputPath().c_str());
    GetPalette(InputPath().c_str());
    return 0;
}
