/*
 * Opens a replacement or a new file, writes three bytes to its descriptor, then changes the
 * folder, the target or a link before the close, to see what the close makes of it.
 * CloseReplacement's answer has to fit what stands there at that moment, not what stood there at
 * the open. The tests judge it by its return value, by the names left in a temporary folder, where
 * a stray temporary file would show, and for refusals by errno.
 */
#include "common/replace_file.h"
#include "common/write_all.h"
#include "tests/support/dsm_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "common_replace_file_XXXXXX").string();
        // mkdtemp overwrites the X's in the string itself, so pattern is a modifiable copy and
        // afterwards holds the real folder's name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override {
        // A test that stops early can leave entries without owner rights, so these are added back
        // before the removal. Links are passed over because fs::permissions follows them: for a
        // link to /dev/null it would try to change the device.
        for (const auto& e : fs::recursive_directory_iterator(Dir))
            if (!e.is_symlink())
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Dir);
    }
    std::string At(const std::string& name) const { return (Dir / name).string(); }
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::vector<std::string> Entries(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        // A directory is listed in no set order; sorting lets the tests compare with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Dir;
};

const std::vector<byte> Data{'n', 'e', 'w'};

std::string Text(const std::string& path) {
    const std::vector<byte> b = FileBytes(path);
    return {b.begin(), b.end()};
}

// The folder renamed while the new file is written: it is given its name, or removed, in the
// folder it was made in, under that folder's new name.
TEST_F(ReplaceFileTest, FolderRenamedDuringTheWriteKeepsNothingBehind) {
    for (const bool keep : {true, false}) {
        fs::create_directory(Dir / "dir");
        Write(At("dir/x.bin"), "old");
        Replacement r;
        ASSERT_TRUE(OpenReplacement(At("dir/x.bin").c_str(), r, 0666));
        ASSERT_TRUE(WriteAll(r.Fd, Data.data(), Data.size()));
        fs::rename(Dir / "dir", Dir / "dir2");
        // With keep false the new file is dropped and the call returns false, so the expected
        // result is keep itself in both rounds. The path dir/x.bin leads nowhere by now, so
        // finishing by that name would fail.
        EXPECT_EQ(CloseReplacement(r, keep), keep) << std::strerror(errno);
        EXPECT_EQ(Entries(Dir / "dir2"), std::vector<std::string>{"x.bin"}) << keep;
        EXPECT_EQ(Text(At("dir2/x.bin")), keep ? "new" : "old");
        fs::remove_all(Dir / "dir2");
    }
    // A new file (a screenshot's) the same.
    fs::create_directory(Dir / "dir");
    Replacement r;
    ASSERT_TRUE(OpenNewFile(At("dir/shot.png").c_str(), r, 0666));
    ASSERT_TRUE(WriteAll(r.Fd, Data.data(), Data.size()));
    fs::rename(Dir / "dir", Dir / "dir2");
    EXPECT_TRUE(CloseReplacement(r, true)) << std::strerror(errno);
    EXPECT_EQ(Entries(Dir / "dir2"), std::vector<std::string>{"shot.png"});
}

// Whatever is put at the target while the new file is written gets the answer it would have
// had at the start: refused, left as it is, and the new file removed.
TEST_F(ReplaceFileTest, TargetChangedDuringTheWriteIsLookedAtAgain) {
    struct Case {
        const char* What;
        std::function<void(const std::string&)> Put; // onto the target's path
        int Error;
    };
    const std::string other = At("other");
    const std::vector<Case> cases = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, ENODEV},
        {"a directory", [](const std::string& p) { fs::create_directory(p); }, EISDIR},
        {"a link to a device", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
         ChangedLink},
        {"a link to another file",
         [&](const std::string& p) {
             Write(other, "other");
             fs::create_symlink(other, p);
         },
         ChangedLink},
        {"a read-only file",
         [](const std::string& p) {
             Write(p, "read-only");
             ASSERT_EQ(chmod(p.c_str(), 0444), 0);
         },
         EACCES},
    };
    // In the first round Put creates something where the open found nothing; in the second it
    // takes the place of a file that was there.
    for (const bool existed : {false, true}) {
        for (const Case& c : cases) {
            const std::string target = At("x.flac");
            if (existed)
                Write(target, "old");
            Replacement r;
            ASSERT_TRUE(OpenReplacement(target.c_str(), r, 0666)) << c.What;
            ASSERT_TRUE(WriteAll(r.Fd, Data.data(), Data.size()));
            // With no old file this fails harmlessly, and errno is cleared below so that the value
            // checked comes from the close.
            std::remove(target.c_str());
            c.Put(target);
            errno = 0;
            EXPECT_FALSE(CloseReplacement(r, true)) << c.What << (existed ? " over a file" : "");
            EXPECT_EQ(errno, c.Error) << c.What;
            struct stat st {};
            // lstat looks at the link itself; stat would follow it, and a link to "other" would
            // pass for a regular file.
            ASSERT_EQ(lstat(target.c_str(), &st), 0) << c.What;
            // The read-only file is regular too, so its type cannot tell it from a replacement and
            // its text is compared instead.
            if (c.Error == EACCES) {
                EXPECT_EQ(Text(target), "read-only") << c.What << ": replaced";
            } else {
                EXPECT_FALSE(S_ISREG(st.st_mode)) << c.What << ": replaced by a file";
            }
            std::vector<std::string> left = Entries(Dir);
            // Only the case with a link to another file makes "other"; taking it out lets one
            // expected list serve every case.
            std::erase(left, "other");
            EXPECT_EQ(left, std::vector<std::string>{"x.flac"}) << c.What << ": a temporary left";
            if (fs::exists(other)) {
                EXPECT_EQ(Text(other), "other") << c.What;
            }
            if (!fs::is_symlink(target))
                fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
            fs::remove_all(target);
            fs::remove(other);
        }
    }
}

// A name that led through a link when the write began must still lead to the same file.
TEST_F(ReplaceFileTest, LinkTurnedElsewhereDuringTheWriteIsRefused) {
    Write(At("a"), "a");
    Write(At("b"), "b");
    // The relative name "a" is resolved from the link's own folder, so the open leads to Dir/a.
    fs::create_symlink("a", At("link"));
    Replacement r;
    ASSERT_TRUE(OpenReplacement(At("link").c_str(), r, 0666));
    ASSERT_TRUE(WriteAll(r.Fd, Data.data(), Data.size()));
    fs::remove(At("link"));
    fs::create_symlink("b", At("link"));
    errno = 0;
    EXPECT_FALSE(CloseReplacement(r, true));
    EXPECT_EQ(errno, ChangedLink);
    EXPECT_EQ(Text(At("a")), "a");
    EXPECT_EQ(Text(At("b")), "b");
    EXPECT_EQ(fs::read_symlink(At("link")), "b");
    EXPECT_EQ(Entries(Dir), (std::vector<std::string>{"a", "b", "link"}));
    EXPECT_STREQ(ReplaceErrorText(ChangedLink), "its link was changed while it was written");
}

} // namespace
