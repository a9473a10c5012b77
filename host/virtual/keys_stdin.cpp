#include "host/virtual/keys_stdin.h"

#include "pc/bios_keys.h"

#include <cerrno>
#include <unistd.h>

namespace {

class StdinKeysHost final : public Host {
  public:
    explicit StdinKeysHost(int fd) : Fd(fd) {}

    TimeMode Mode() const override { return TimeMode::Virtual; }

    bool PollKey(word& key) override {
        key = NextKey();
        return true;
    }

  private:
    int Fd;
    bool Ended = false;
    int Pending = -1;

    // The next byte, or -1 once the input has ended.
    int NextByte() {
        if (Pending >= 0) {
            int b = Pending;
            Pending = -1;
            return b;
        }
        if (Ended) {
            return -1;
        }
        unsigned char b = 0;
        ssize_t n = 0;
        do {
            n = read(Fd, &b, 1);
        } while (n < 0 && errno == EINTR);
        if (n != 1) {
            Ended = true;
            return -1;
        }
        return b;
    }

    static word ArrowKey(int final) {
        switch (final) {
        case 'A':
            return BiosKeyUp;
        case 'B':
            return BiosKeyDown;
        case 'C':
            return BiosKeyRight;
        case 'D':
            return BiosKeyLeft;
        default:
            return 0;
        }
    }

    word NextKey() {
        for (;;) {
            int b = NextByte();
            if (b < 0) {
                return BiosKeyEsc;
            }
            if (b == '\r') {
                int next = NextByte();
                if (next != '\n') {
                    Pending = next;
                }
                return BiosKeyEnter;
            }
            if (b == '\n') {
                return BiosKeyEnter;
            }
            if (b != 0x1B) {
                return BiosKeyForAscii(static_cast<byte>(b));
            }
            int intro = NextByte();
            if (intro != '[' && intro != 'O') {
                Pending = intro;
                return BiosKeyEsc;
            }
            // Parameter and intermediate bytes up to the final byte of the sequence.
            int final = NextByte();
            if (intro == '[') {
                while (final >= 0x20 && final <= 0x3F) {
                    final = NextByte();
                }
            }
            if (final < 0) {
                return BiosKeyEsc;
            }
            if (word key = ArrowKey(final); key != 0) {
                return key;
            }
        }
    }
};

} // namespace

std::unique_ptr<Host> OpenStdinKeysHost(int fd) {
    return std::make_unique<StdinKeysHost>(fd);
}
