// Private storage directories: made or tightened so that only their owner reaches what
// is inside, without ever following a symbolic link or loosening a mode.

#include "private_storage.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace tallowick::shell {
namespace {

namespace fs = std::filesystem;

// --- The mode decision -----------------------------------------------------------------

struct ModeCase {
    const char* name;
    mode_t mode;
    EntryKind kind;
    mode_t expected;
};

void PrintTo(const ModeCase& row, std::ostream* out) { *out << row.name; }

class PrivateMode : public testing::TestWithParam<ModeCase> {};

TEST_P(PrivateMode, KeepsOnlyTheOwnersBitsAndNeverAddsOne) {
    const ModeCase& row = GetParam();
    EXPECT_EQ(private_mode(row.mode, row.kind), row.expected)
        << std::oct << row.mode << " -> " << private_mode(row.mode, row.kind);
}

constexpr auto kDir = EntryKind::directory;
constexpr auto kOther = EntryKind::other;

// clang-format off
const ModeCase kModeCases[] = {
    {"OpenDirectory", 0755, kDir, 0700},
    {"WorldWritableDirectory", 0777, kDir, 0700},
    {"StickySharedDirectory", 01777, kDir, 0700},
    {"SetGroupIdDirectory", 02775, kDir, 0700},
    {"PrivateDirectory", 0700, kDir, 0700},
    {"ReadOnlyDirectoryStaysReadOnly", 0555, kDir, 0500},
    {"ClosedDirectoryStaysClosed", 0000, kDir, 0000},
    {"DirectoryTypeBitsIgnored", S_IFDIR | 0755, kDir, 0700},
    {"ReadableFile", 0644, kOther, 0600},
    {"GroupReadableFile", 0640, kOther, 0600},
    {"WorldWritableFile", 0666, kOther, 0600},
    {"ExecutableFileLosesExecute", 0755, kOther, 0600},
    {"SetUserIdFile", 04755, kOther, 0600},
    {"PrivateFile", 0600, kOther, 0600},
    {"ReadOnlyFileStaysReadOnly", 0444, kOther, 0400},
    {"WriteOnlyFileStaysWriteOnly", 0222, kOther, 0200},
    {"FileTypeBitsIgnored", S_IFREG | 0644, kOther, 0600},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, PrivateMode, testing::ValuesIn(kModeCases),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Fixtures ----------------------------------------------------------------------------

mode_t mode_of(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        throw std::runtime_error("no such entry: " + path.string());
    return status.st_mode & 07777;
}

// Sets the process umask for one test, and puts the old one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (fs::temp_directory_path() / "private-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    [[nodiscard]] const fs::path& path() const { return path_; }

    // Makes a directory or a file with exactly `mode`.
    fs::path directory(const fs::path& relative, mode_t mode) const {
        const fs::path path = path_ / relative;
        fs::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
    fs::path file(const fs::path& relative, mode_t mode,
                  const std::string& content = "data") const {
        const fs::path path = path_ / relative;
        std::ofstream(path) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }

private:
    fs::path path_;
};

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// --- Making a directory ----------------------------------------------------------------

class MakePrivateDirectoryUnderUmask : public testing::TestWithParam<mode_t> {};

TEST_P(MakePrivateDirectoryUnderUmask, CreatesItWithMode0700Exactly) {
    TemporaryDirectory temporary;
    const fs::path existing_parent = temporary.directory("share", 0755);
    const fs::path path = existing_parent / "missing" / "com.example.app";
    const ScopedUmask mask(GetParam());

    const auto made = make_private_directory(path.string());

    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_TRUE(made->created);
    EXPECT_TRUE(made->problems.empty());
    EXPECT_EQ(mode_of(path), 0700u);
    EXPECT_EQ(mode_of(existing_parent), 0755u) << "an existing parent is not ours to change";
    // A missing parent is made as the XDG rules ask.
    EXPECT_EQ(mode_of(path.parent_path()), 0700u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, MakePrivateDirectoryUnderUmask,
                         testing::Values(mode_t{022}, mode_t{0}, mode_t{077}, mode_t{0277}),
                         [](const testing::TestParamInfo<mode_t>& info) {
                             return "Umask0" + std::to_string(info.param / 64) +
                                    std::to_string(info.param / 8 % 8) +
                                    std::to_string(info.param % 8);
                         });

// What an earlier version left: everything readable by everyone.
TEST(MakePrivateDirectory, TightensATreeLeftByAnEarlierVersionWithoutLoosening) {
    TemporaryDirectory temporary;
    const fs::path root = temporary.directory("com.example.app", 0755);
    temporary.file("com.example.app/cookies.sqlite", 0644, "cookies");
    temporary.directory("com.example.app/storage/ab/cd/LocalStorage", 0755);
    temporary.file("com.example.app/storage/ab/cd/LocalStorage/local.sqlite3", 0664);
    temporary.file("com.example.app/storage/salt", 0666);
    temporary.file("com.example.app/already-private", 0600);
    temporary.file("com.example.app/read-only", 0444);
    temporary.file("com.example.app/script", 0775);
    temporary.directory("com.example.app/read-only-dir", 0555);
    ::mkfifo((root / "pipe").c_str(), 0644);

    const auto made = make_private_directory(root.string());

    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_FALSE(made->created);
    EXPECT_TRUE(made->problems.empty()) << made->problems.front();
    const std::map<std::string, mode_t> expected = {
        {"", 0700},
        {"cookies.sqlite", 0600},
        {"storage", 0700},
        {"storage/ab", 0700},
        {"storage/ab/cd", 0700},
        {"storage/ab/cd/LocalStorage", 0700},
        {"storage/ab/cd/LocalStorage/local.sqlite3", 0600},
        {"storage/salt", 0600},
        {"already-private", 0600},
        {"read-only", 0400},
        {"script", 0600},
        {"read-only-dir", 0500},
        {"pipe", 0600},
    };
    for (const auto& [relative, mode] : expected) {
        EXPECT_EQ(mode_of(root / relative), mode) << relative;
    }
    EXPECT_EQ(made->tightened, 12u);  // all but "already-private"
    EXPECT_EQ(read(root / "cookies.sqlite"), "cookies") << "content is kept";

    // Nothing left to do the second time.
    const auto again = make_private_directory(root.string());
    ASSERT_TRUE(again.has_value()) << again.error().message;
    EXPECT_EQ(again->tightened, 0u);
}

// A symbolic link in place of the directory could point at anyone's files; it is never
// followed, and nothing it points to changes.
TEST(MakePrivateDirectory, RefusesASymbolicLinkInPlaceOfTheDirectory) {
    TemporaryDirectory temporary;
    const fs::path elsewhere = temporary.directory("elsewhere", 0755);
    const fs::path inside = temporary.file("elsewhere/file", 0644);
    const fs::path parent = temporary.directory("share", 0755);
    fs::create_directory_symlink(elsewhere, parent / "com.example.app");

    const auto made = make_private_directory((parent / "com.example.app").string());

    ASSERT_FALSE(made.has_value());
    EXPECT_NE(made.error().message.find("is a symbolic link"), std::string::npos)
        << made.error().message;
    EXPECT_EQ(mode_of(elsewhere), 0755u);
    EXPECT_EQ(mode_of(inside), 0644u);
    EXPECT_TRUE(fs::is_symlink(parent / "com.example.app"));
}

// Links inside are neither followed nor changed; the rest is tightened.
TEST(MakePrivateDirectory, LeavesSymbolicLinksInsideAndWhatTheyPointTo) {
    TemporaryDirectory temporary;
    const fs::path outside_file = temporary.file("outside-file", 0644);
    const fs::path outside_dir = temporary.directory("outside-dir", 0755);
    const fs::path outside_nested = temporary.file("outside-dir/nested", 0644);
    const fs::path root = temporary.directory("com.example.app", 0755);
    fs::create_symlink(outside_file, root / "link-to-file");
    fs::create_directory_symlink(outside_dir, root / "link-to-dir");
    fs::create_symlink(root / "missing", root / "dangling");
    const fs::path own = temporary.file("com.example.app/own", 0644);

    const auto made = make_private_directory(root.string());

    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_TRUE(made->problems.empty()) << made->problems.front();
    EXPECT_EQ(mode_of(outside_file), 0644u);
    EXPECT_EQ(mode_of(outside_dir), 0755u);
    EXPECT_EQ(mode_of(outside_nested), 0644u);
    EXPECT_TRUE(fs::is_symlink(root / "link-to-dir"));
    EXPECT_EQ(mode_of(own), 0600u);
    EXPECT_EQ(mode_of(root), 0700u);
}

struct RefusalCase {
    const char* name;
    bool in_temporary;  // `path` is relative to a temporary directory; else as written
    const char* path;
    const char* message_part;
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class MakePrivateDirectoryRefuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(MakePrivateDirectoryRefuses, SaysWhyAndChangesNothing) {
    const RefusalCase& row = GetParam();
    TemporaryDirectory temporary;
    const fs::path file = temporary.file("a-file", 0644);
    const std::string path =
        row.in_temporary ? (temporary.path() / row.path).string() : std::string(row.path);

    const auto made = make_private_directory(path);

    ASSERT_FALSE(made.has_value()) << path;
    EXPECT_NE(made.error().message.find(row.message_part), std::string::npos)
        << made.error().message;
    EXPECT_EQ(mode_of(file), 0644u);
}

const RefusalCase kRefusalCases[] = {
    {"AFileInPlaceOfTheDirectory", true, "a-file", "is not a directory"},
    {"AFileInPlaceOfAParent", true, "a-file/com.example.app", "cannot open the directory"},
    {"EndsInDotDot", true, "sub/..", "does not end in a directory name"},
    {"RelativePath", false, "relative/com.example.app", "is not an absolute path"},
    {"EmptyPath", false, "", "is not an absolute path"},
    {"RootOnly", false, "/", "does not end in a directory name"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MakePrivateDirectoryRefuses, testing::ValuesIn(kRefusalCases),
                         [](const testing::TestParamInfo<RefusalCase>& info) {
                             return std::string(info.param.name);
                         });

// Entries of other users are not ours to change (only root can make them here).
TEST(MakePrivateDirectory, LeavesOtherUsersEntriesAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give entries to another user";
    constexpr uid_t kOtherUser = 54321;
    TemporaryDirectory temporary;

    const fs::path foreign_root = temporary.directory("foreign", 0755);
    ASSERT_EQ(::chown(foreign_root.c_str(), kOtherUser, kOtherUser), 0);
    const auto refused = make_private_directory(foreign_root.string());
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().message.find("belongs to another user"), std::string::npos)
        << refused.error().message;
    EXPECT_EQ(mode_of(foreign_root), 0755u);

    const fs::path root = temporary.directory("own", 0755);
    const fs::path foreign_file = temporary.file("own/foreign-file", 0644);
    ASSERT_EQ(::chown(foreign_file.c_str(), kOtherUser, kOtherUser), 0);
    const fs::path own_file = temporary.file("own/own-file", 0644);
    const auto made = make_private_directory(root.string());
    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_EQ(mode_of(foreign_file), 0644u);
    EXPECT_EQ(mode_of(own_file), 0600u);
    ASSERT_EQ(made->problems.size(), 1u);
    EXPECT_NE(made->problems[0].find("foreign-file"), std::string::npos) << made->problems[0];
}

// Whatever another process creates inside later, under whatever umask, is private too,
// in the directory and in the directories that were already there.
TEST(MakePrivateDirectory, WhatOthersCreateInsideLaterIsPrivate) {
    TemporaryDirectory temporary;
    const fs::path root = temporary.directory("com.example.app", 0755);
    const fs::path old_subdirectory = temporary.directory("com.example.app/storage", 0755);

    const auto made = make_private_directory(root.string());
    ASSERT_TRUE(made.has_value()) << made.error().message;
    if (!made->new_entries_private) GTEST_SKIP() << "the file system has no inherited ACLs";

    const ScopedUmask mask(0);  // the most careless creator
    for (const fs::path& directory : {root, old_subdirectory}) {
        const fs::path file = directory / "new.sqlite";
        const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        EXPECT_EQ(mode_of(file), 0600u) << file;
        const fs::path subdirectory = directory / "new-dir";
        ASSERT_EQ(::mkdir(subdirectory.c_str(), 0777), 0);
        EXPECT_EQ(mode_of(subdirectory), 0700u) << subdirectory;
        const fs::path nested = subdirectory / "nested";
        std::ofstream(nested) << "x";
        EXPECT_EQ(mode_of(nested), 0600u) << nested;
    }
}

// --- Making a file ---------------------------------------------------------------------

class MakePrivateFileUnderUmask : public testing::TestWithParam<mode_t> {};

TEST_P(MakePrivateFileUnderUmask, CreatesAnEmptyFileWithMode0600Exactly) {
    TemporaryDirectory temporary;
    const ScopedUmask mask(GetParam());

    const auto made = make_private_file(temporary.path().string(), "cookies.sqlite");

    ASSERT_TRUE(made.has_value()) << made.error().message;
    EXPECT_EQ(mode_of(temporary.path() / "cookies.sqlite"), 0600u);
    EXPECT_EQ(fs::file_size(temporary.path() / "cookies.sqlite"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Umasks, MakePrivateFileUnderUmask,
                         testing::Values(mode_t{022}, mode_t{0}, mode_t{0277}),
                         [](const testing::TestParamInfo<mode_t>& info) {
                             return "Umask0" + std::to_string(info.param / 64) +
                                    std::to_string(info.param / 8 % 8) +
                                    std::to_string(info.param % 8);
                         });

TEST(MakePrivateFile, KeepsAnExistingFileAsItIs) {
    TemporaryDirectory temporary;
    const fs::path file = temporary.file("cookies.sqlite", 0600, "the login");

    ASSERT_TRUE(make_private_file(temporary.path().string(), "cookies.sqlite").has_value());
    EXPECT_EQ(read(file), "the login");
}

TEST(MakePrivateFile, NeverFollowsASymbolicLink) {
    TemporaryDirectory temporary;
    const fs::path target = temporary.path() / "target";
    fs::create_symlink(target, temporary.path() / "cookies.sqlite");  // dangling

    ASSERT_TRUE(make_private_file(temporary.path().string(), "cookies.sqlite").has_value());
    EXPECT_FALSE(fs::exists(target)) << "created through the link";

    const auto bad_name = make_private_file(temporary.path().string(), "../cookies.sqlite");
    ASSERT_FALSE(bad_name.has_value());
    EXPECT_NE(bad_name.error().message.find("not one path component"), std::string::npos);
}

}  // namespace
}  // namespace tallowick::shell
