/*
 * Turns a byte stream into BIOS key codes, one for each poll. NextKey decodes the bytes it draws
 * through NextByte, which blocks in ReadByte until there is input, the end or a stop signal. A
 * byte read too far waits in Pending for the following key, and Ended makes the end of the input
 * final.
 */
#include "keys_stdin.h"

#include "pc/bios_keys.h"
#include "process/stop_signals.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

class StdinKeysHost final : public Host {
  public:
    explicit StdinKeysHost(int fd) : Fd(fd) {}

    TimeMode Mode() const override { return TimeMode::Virtual; }

    // Blocks until a key is decoded, so it never reports that there is none.
    bool PollKey(word& key) override {
        key = NextKey();
        return true;
    }

  private:
    int Fd;
    bool Ended = false;
    // One byte of look-ahead, -1 when empty.
    int Pending = -1;

    // The next byte, or -1 once the input has ended.
    int NextByte() {
        if (Pending >= 0) {
            int b = Pending;
            Pending = -1;
            return b;
        }
        unsigned char b = 0;
        if (Ended || !ReadByte(b)) {
            Ended = true;
            return -1;
        }
        return b;
    }

    // Waits for a byte of the input or a stop signal; false when the input ends or fails, or
    // a stop signal came.
    bool ReadByte(unsigned char& b) const {
        for (;;) {
            if (StopSignal() != 0) {
                return false;
            }
            // The stop descriptor is watched too, so that a stop can end the wait while no input
            // comes.
            pollfd ready[2] = {{Fd, POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
            if (poll(ready, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return false;
            }
            // Only the other descriptor woke the poll; a read here could block, so go back and
            // check for the signal.
            if (ready[0].revents == 0) {
                continue;
            }
            const ssize_t n = read(Fd, &b, 1);
            if (n == 1) {
                return true;
            }
            if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                return false;
            }
        }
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
            // Checked here as well, since a pending byte would be returned without passing
            // ReadByte's check.
            if (StopSignal() != 0) {
                return BiosKeyEsc;
            }
            int b = NextByte();
            if (b < 0) {
                return BiosKeyEsc;
            }
            if (b == '\r') {
                int next = NextByte();
                if (next != '\n') {
                    // CR then "x" gives Enter and keeps the "x" as the next key; at the end of
                    // input the -1 leaves Pending empty.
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
                // The byte may itself start a sequence: ESC ESC [ A gives Esc, then Up.
                Pending = intro;
                return BiosKeyEsc;
            }
            // Parameter and intermediate bytes up to the final byte of the sequence.
            int final = NextByte();
            if (intro == '[') {
                // ESC [ 1 ; 5 A passes over "1;5" and is Up.
                while (final >= 0x20 && final <= 0x3F) {
                    final = NextByte();
                }
            }
            if (final < 0) {
                return BiosKeyEsc;
            }
            // An unknown final byte gives 0, and the loop goes on to the next key.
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
