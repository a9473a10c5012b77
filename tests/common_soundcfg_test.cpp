/*
 * Checks how a sound card record is read from and written to an eight-byte file, with each test
 * working on SOUND.CFG or other names in its own temporary folder. Reads are judged by the result,
 * 0 for a full record and 1 otherwise, and by which fields of the card changed. Writes are judged
 * by the bytes on disk, the mode, owner and links around them, and the folder's listing, which
 * would show a temporary file left behind. Refused writes must leave what was there as it was.
 */
#include "common/dsmcard.h"
#include "tests/support/dsm_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SoundCfgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "common_soundcfg_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
        Cfg = (Dir / "SOUND.CFG").string();
    }
    void TearDown() override {
        // One test takes the write right from the folder; without it the entries could not be
        // removed if that test stopped halfway.
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Dir);
    }
    void WriteBytes(const std::string& path, const std::vector<byte>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // The names come unsorted, so callers compare lists of at most one name or look at the names
    // one at a time.
    std::vector<std::string> FolderEntries() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) {
            names.push_back(e.path().filename().string());
        }
        return names;
    }

    fs::path Dir;
    std::string Cfg;
};

const DSMCard Defaults{1, 0, 0x220, 7, 1, 16000};
// Words are stored low byte first: 0x220 becomes 20 02, and 16000, which is 0x3E80, becomes 80 3E.
const std::vector<byte> DefaultBytes{0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E};

bool SameCard(const DSMCard& a, const DSMCard& b) {
    // The eight bytes compared are the whole record as it stands in the file, so a difference in
    // any field shows.
    return std::memcmp(&a, &b, 8) == 0;
}

} // namespace

TEST_F(SoundCfgTest, ReadsByFileLength) {
    struct Case {
        std::vector<byte> Bytes;
        std::int16_t Result;
    };
    // The border lies at eight bytes: none or seven give 1, eight give 0, and nine give 0 as well
    // with the extra byte left unread into the card.
    const std::vector<Case> cases{
        {{}, 1},
        {{0x05, 0x00, 0x40, 0x02, 0x0B, 0x03, 0x44}, 1},
        {DefaultBytes, 0},
        {{0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E, 0x99}, 0},
    };
    for (const Case& c : cases) {
        WriteBytes(Cfg, c.Bytes);
        DSMCard card{};
        EXPECT_EQ(ReadSoundCfg(Cfg.c_str(), &card), c.Result) << c.Bytes.size() << " bytes";
        if (c.Result == 0) {
            EXPECT_TRUE(SameCard(card, Defaults)) << "the ninth byte is ignored";
        }
    }
}

TEST_F(SoundCfgTest, MissingFileLeavesCardUntouched) {
    // The nines are values the reader would not produce by clearing the card, so a reset to zero
    // would show as a change.
    DSMCard card{9, 9, 9, 9, 9, 9};
    const DSMCard before = card;
    EXPECT_EQ(ReadSoundCfg(Cfg.c_str(), &card), 1);
    EXPECT_TRUE(SameCard(card, before));
}

// Only a regular file is read: a directory or a FIFO named SOUND.CFG is never read or waited
// on, and a device such as /dev/zero is no configuration either.
TEST_F(SoundCfgTest, OnlyARegularFileIsRead) {
    const std::string folder = (Dir / "folder").string();
    const std::string fifo = (Dir / "fifo").string();
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero would gladly supply eight bytes, so without a check of the file's type it would
    // read as a card full of zeros with result 0.
    for (const std::string& name : {folder, fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(name);
        DSMCard card = Defaults;
        EXPECT_EQ(ReadSoundCfg(name.c_str(), &card), 1);
        EXPECT_TRUE(SameCard(card, Defaults));
    }
}

TEST_F(SoundCfgTest, ShortFileFillsWhatItHas) {
    WriteBytes(Cfg, {0x05, 0x00, 0x40});
    // Three bytes reach CardID but not IRQNum. The result is still 1, yet unlike with a missing
    // file the card has been partly overwritten, so a caller cannot count on its old values after
    // a failure.
    DSMCard card{0, 0, 0, 9, 9, 9};
    EXPECT_EQ(ReadSoundCfg(Cfg.c_str(), &card), 1);
    EXPECT_EQ(card.CardID, 5);
    EXPECT_EQ(card.IRQNum, 9);
}

TEST_F(SoundCfgTest, WritesEightLittleEndianBytesAndReadsThemBack) {
    // Twenty old bytes would leave a tail of twelve if the record were merely written over the
    // start of the file.
    WriteBytes(Cfg, std::vector<byte>(20, 0xEE)); // a longer old file is replaced whole
    ASSERT_TRUE(WriteSoundCfg(Cfg.c_str(), Defaults));
    EXPECT_EQ(FileBytes(Cfg), DefaultBytes);

    // 44100 is 0xAC44, stored as 44 AC. It is above 32767, so a signed 16-bit value would come
    // back negative and fail the comparison below.
    const DSMCard fast{4, 0, 0x220, 5, 1, 44100};
    ASSERT_TRUE(WriteSoundCfg(Cfg.c_str(), fast));
    const std::vector<byte> bytes = FileBytes(Cfg);
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[6], 0x44);
    EXPECT_EQ(bytes[7], 0xAC);
    DSMCard back{};
    EXPECT_EQ(ReadSoundCfg(Cfg.c_str(), &back), 0);
    EXPECT_EQ(back.MixRate, 44100);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SOUND.CFG"}) << "no temporary left";
}

namespace {

// The process's umask for a test's duration, given back however the test ends.
struct Umask {
    mode_t Old;
    // umask returns the mask it replaces, so setting the new one and remembering the old one is a
    // single call.
    explicit Umask(mode_t mask) : Old(umask(mask)) {}
    ~Umask() { umask(Old); }
};

} // namespace

TEST_F(SoundCfgTest, NewFileGetsOrdinaryPermissions) {
    {
        // The usual 0666 for a new file, less 022, gives the 0644 expected below. A temporary file
        // made by mkstemp would have 0600 instead, which other users could not read.
        const Umask mask(022);
        ASSERT_TRUE(WriteSoundCfg(Cfg.c_str(), Defaults));
    }
    struct stat st {};
    ASSERT_EQ(stat(Cfg.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(SoundCfgTest, FailedSaveKeepsTheOldFile) {
    WriteBytes(Cfg, DefaultBytes);
    // This card differs from the one on disk, so even a partly completed save would show in the
    // final comparison of bytes.
    const DSMCard other{5, 0, 0x240, 11, 3, 0};

    const std::string missingFolder = (Dir / "nowhere" / "SOUND.CFG").string();
    EXPECT_FALSE(WriteSoundCfg(missingFolder.c_str(), other));

    // A folder under the target's name must neither be replaced nor removed, even when it is
    // empty.
    const std::string folderTarget = (Dir / "taken").string();
    fs::create_directory(folderTarget);
    EXPECT_FALSE(WriteSoundCfg(folderTarget.c_str(), other));
    EXPECT_TRUE(fs::is_directory(folderTarget));
    fs::remove(folderTarget);

    // Root may write in a folder whatever its permission bits say, so the save would succeed and
    // the check is left out.
    if (geteuid() != 0) {
        fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WriteSoundCfg(Cfg.c_str(), other));
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add);
    }
    EXPECT_EQ(FileBytes(Cfg), DefaultBytes);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SOUND.CFG"}) << "no temporary left";
}

TEST_F(SoundCfgTest, LinkedFileIsUpdatedWhereItLivesAndTheLinkStays) {
    fs::create_directories(Dir / "real" / "deeper");
    const std::string target = (Dir / "real" / "deeper" / "sound.cfg").string();
    WriteBytes(target, {1, 2, 3});
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    fs::create_symlink("real/hop", Cfg); // relative to the link's own folder
    // This link is relative to real, not to Dir, so the chain ends at real/deeper/sound.cfg.
    // Resolving it from Dir would look for deeper/sound.cfg there, which does not exist.
    fs::create_symlink("deeper/sound.cfg", Dir / "real" / "hop"); // a chain of two
    ASSERT_TRUE(WriteSoundCfg(Cfg.c_str(), Defaults));
    EXPECT_EQ(fs::read_symlink(Cfg), "real/hop");
    EXPECT_EQ(FileBytes(target), DefaultBytes);
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // 0600 differs from the mode of a fresh file, so it shows that the mode was taken from the
    // file at the end of the chain.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::read_symlink(Dir / "real" / "hop"), "deeper/sound.cfg");
    // The listing is of the target's folder, since a temporary file made next to the target would
    // be left here rather than beside the link.
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(Dir / "real" / "deeper")) {
        beside.push_back(e.path().filename().string());
    }
    EXPECT_EQ(beside, std::vector<std::string>{"sound.cfg"}) << "no temporary left";
}

TEST_F(SoundCfgTest, LinksThatLeadNowhereOrAroundInCircles) {
    const std::string absent = (Dir / "made.cfg").string();
    fs::create_symlink(absent, Cfg);
    ASSERT_TRUE(WriteSoundCfg(Cfg.c_str(), Defaults)) << "a link to no file makes the file";
    EXPECT_TRUE(fs::is_symlink(Cfg));
    EXPECT_EQ(FileBytes(absent), DefaultBytes);

    fs::remove(Cfg);
    // SOUND.CFG now leads to itself, so following it has to end in a failure instead of going on
    // forever.
    fs::create_symlink("SOUND.CFG", Cfg);
    EXPECT_FALSE(WriteSoundCfg(Cfg.c_str(), Defaults));
    EXPECT_TRUE(fs::is_symlink(Cfg));

    fs::remove(Cfg);
    // The file made through the link above is reused, now read-only; the refusal must come from
    // the file's mode, as the link itself does not carry it.
    ASSERT_EQ(chmod(absent.c_str(), 0444), 0);
    fs::create_symlink(absent, Cfg);
    EXPECT_FALSE(WriteSoundCfg(Cfg.c_str(), DSMCard{})) << "a read-only file behind a link";
    EXPECT_EQ(FileBytes(absent), DefaultBytes);
}

TEST_F(SoundCfgTest, FileWithoutTheOwnersWriteBitIsKept) {
    // 0466 lets the group and others write but not the owner, so it is the owner's bit that
    // decides. The refusal is expected of root too, whom the system would let write.
    for (const mode_t mode : {0444, 0400, 0466}) {
        WriteBytes(Cfg, DefaultBytes);
        ASSERT_EQ(chmod(Cfg.c_str(), mode), 0);
        EXPECT_FALSE(WriteSoundCfg(Cfg.c_str(), DSMCard{5, 0, 0x240, 11, 3, 0})) << mode;
        EXPECT_EQ(FileBytes(Cfg), DefaultBytes) << mode;
        struct stat st {};
        ASSERT_EQ(stat(Cfg.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"SOUND.CFG"}) << "no temporary left";
        // The write bit is given back so that WriteBytes can open the file in the next round.
        ASSERT_EQ(chmod(Cfg.c_str(), 0644), 0);
    }
}

TEST_F(SoundCfgTest, SavedFileKeepsTheOldFilesMode) {
    // With this mask a file merely created with 0664 would end up as 0644, so keeping the old mode
    // needs more than passing it at creation.
    const Umask mask(022);
    for (const mode_t mode : {0600, 0664, 0640}) {
        WriteBytes(Cfg, {1, 2, 3});
        ASSERT_EQ(chmod(Cfg.c_str(), mode), 0);
        ASSERT_TRUE(WriteSoundCfg(Cfg.c_str(), Defaults));
        struct stat st {};
        ASSERT_EQ(stat(Cfg.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(FileBytes(Cfg), DefaultBytes);
    }
}

// A device, FIFO or socket in SOUND.CFG's place, named or behind a link, is never replaced:
// a rename would put a plain file where the node was (as root, over /dev/null itself).
TEST_F(SoundCfgTest, OnlyARegularFileIsReplaced) {
    const std::string fifo = (Dir / "fifo").string();
    const std::string null = (Dir / "null").string();
    const std::string socketPath = (Dir / "socket").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // Making a device node usually takes root's rights. The node is the test's own, so a
    // replacement by mistake would hit it and not the system's /dev/null.
    const bool device = mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit the address's fixed array together with its closing zero, hence less than
    // and not equal.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing the socket does not remove its name: the node made by bind stays in the folder for
    // the test.
    close(sock);
    std::vector<std::string> nodes{fifo, socketPath};
    if (device)
        nodes.push_back(null);
    else
        std::printf("no private device node (mknod: %s); devices left untried\n",
                    std::strerror(errno));
    for (const std::string& node : nodes) {
        struct stat before {};
        ASSERT_EQ(lstat(node.c_str(), &before), 0);
        for (const bool linked : {false, true}) {
            SCOPED_TRACE(node + (linked ? " through a link" : ""));
            // Clears the link left by the previous round; when there is none, fs::remove just
            // returns false.
            fs::remove(Cfg);
            if (linked)
                fs::create_symlink(node, Cfg);
            const std::string name = linked ? Cfg : node;
            errno = 0;
            EXPECT_FALSE(WriteSoundCfg(name.c_str(), Defaults));
            EXPECT_EQ(errno, ENODEV);
            struct stat after {};
            ASSERT_EQ(lstat(node.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
            // The inode number would change if another file had been renamed over the node, even
            // one of the same type and mode.
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
    }
    fs::remove(Cfg);
    for (const std::string& name : FolderEntries())
        EXPECT_TRUE(name == "fifo" || name == "null" || name == "socket") << name << " left";
}

// A saved file keeps the old one's owner and group where the writer may set them (as root,
// a file of nobody's stays nobody's).
TEST_F(SoundCfgTest, SavedFileKeepsTheOldFilesOwnerAndGroup) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    WriteBytes(Cfg, {1, 2, 3});
    // Root's own new file would belong to root, so the old owner and group have to be put on it
    // explicitly.
    ASSERT_EQ(chown(Cfg.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(Cfg.c_str(), 0640), 0);
    ASSERT_TRUE(WriteSoundCfg(Cfg.c_str(), Defaults));
    struct stat st {};
    ASSERT_EQ(stat(Cfg.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FileBytes(Cfg), DefaultBytes);
}

// Names up to the folder's limit are saved: the new file's longer name is cut to fit, also
// where that cut falls inside a UTF-8 character.
TEST_F(SoundCfgTest, NamesAsLongAsTheFolderTakes) {
    const long limit = pathconf(Dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 30);
    const auto longest = static_cast<std::size_t>(limit);
    // With a limit of 255 the sizes are 225, 233, 254 and 255, from names with room for a suffix
    // to one with none.
    for (const std::size_t size : {longest - 30, longest - 22, longest - 1, longest}) {
        for (const bool wide : {false, true}) {
            std::string name;
            // The pairs stop when another would not fit, and resize fills the rest: for 255 bytes,
            // 127 two-byte characters and one 'a'. For plain names the loop does not run and
            // resize makes them entirely of 'a'.
            while (wide && name.size() + 2 <= size)
                name += "\xc3\xa4"; // a-umlaut
            name.resize(size, 'a');
            SCOPED_TRACE(std::to_string(size) + (wide ? " bytes of UTF-8" : " bytes"));
            const std::string path = (Dir / name).string();
            WriteBytes(path, {1, 2, 3});
            ASSERT_TRUE(WriteSoundCfg(path.c_str(), Defaults)) << std::strerror(errno);
            EXPECT_EQ(FileBytes(path), DefaultBytes);
            fs::remove(path);
            EXPECT_TRUE(FolderEntries().empty()) << "no temporary left";
        }
    }
}
