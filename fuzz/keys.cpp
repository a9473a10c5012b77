// setuppi's piped keys: any bytes through the reader that turns them into BIOS keys off a
// terminal. Every key takes at least one new byte, so after as many keys as there were bytes
// the whole input has been read, and from then on every key is Esc, which ends any menu.
#include "host/virtual/keys_stdin.h"
#include "pc/bios_keys.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int KeysFd = -1; // the file the keys are read from, made at the first input for all of them

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (KeysFd < 0)
        KeysFd = memfd_create("keys", 0);
    const int fd = KeysFd;
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    std::unique_ptr<Host> keys = OpenStdinKeysHost(fd);
    word key = 0;
    for (std::size_t k = 0; k < size; ++k) {
        if (!keys->PollKey(key))
            std::abort();
    }
    if (lseek(fd, 0, SEEK_CUR) != static_cast<off_t>(size))
        std::abort();
    for (int k = 0; k < 2; ++k) {
        if (!keys->PollKey(key) || key != BiosKeyEsc)
            std::abort();
    }
    return 0;
}
