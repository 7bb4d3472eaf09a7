#include "posix_path.h"

#include <gtest/gtest.h>

#include <vector>

namespace tallowick::shell::bridge::posix_path {
namespace {

struct PathCase {
    std::string_view input;
    std::string_view expected;
};

TEST(PosixPath, Normalize) {
    const PathCase cases[] = {
        {"", "."},
        {".", "."},
        {"./", "./"},
        {"/", "/"},
        {"//a//b/", "/a/b/"},
        {"/a/./b/../c", "/a/c"},
        {"/../..", "/"},
        {"../a/..", ".."},
        {"a/../..", ".."},
        {"a/b/../../..", ".."},
        {"./a", "a"},
        {"a/.", "a"},
        {"/a/b/c/../../../..", "/"},
        {"a//b", "a/b"},
        {"..//../x/", "../../x/"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize(c.input), c.expected) << c.input;
}

TEST(PosixPath, DirnameBasenameExtname) {
    const PathCase dirnames[] = {{"/a/b/c", "/a/b"}, {"/a/b/", "/a"}, {"a", "."},
                                 {"/a", "/"},        {"", "."},       {"/", "/"},
                                 {"//a", "//"},      {"a/b//", "a"}};
    for (const auto& c : dirnames) EXPECT_EQ(dirname(c.input), c.expected) << c.input;
    const PathCase basenames[] = {
        {"/a/b.txt", "b.txt"}, {"/a/b/", "b"}, {"b", "b"}, {"/", ""}, {"", ""}, {"a//", "a"}};
    for (const auto& c : basenames) EXPECT_EQ(basename(c.input), c.expected) << c.input;
    EXPECT_EQ(basename("/a/b.html", ".html"), "b");
    EXPECT_EQ(basename("/a/.html", ".html"), ".html") << "the suffix alone is kept";
    const PathCase extnames[] = {{"a.txt", ".txt"}, {"a.tar.gz", ".gz"}, {".bashrc", ""},
                                 {"a.", "."},       {"a", ""},           {"/x.y/z", ""},
                                 {"..", ""},        {"a.b/", ".b"}};
    for (const auto& c : extnames) EXPECT_EQ(extname(c.input), c.expected) << c.input;
}

TEST(PosixPath, JoinAndResolve) {
    EXPECT_EQ(join(std::vector<std::string>{"/a", "b", "../c", ""}), "/a/c");
    EXPECT_EQ(join(std::vector<std::string>{"", ""}), ".");
    EXPECT_EQ(join(std::vector<std::string>{}), ".");
    EXPECT_EQ(join(std::vector<std::string>{"a/", "/b"}), "a/b");
    EXPECT_EQ(resolve(std::vector<std::string>{"a", "b"}, "/home/u"), "/home/u/a/b");
    EXPECT_EQ(resolve(std::vector<std::string>{"/x", "y", "/z", "w/"}, "/cwd"), "/z/w");
    EXPECT_EQ(resolve(std::vector<std::string>{}, "/cwd/"), "/cwd");
    EXPECT_EQ(resolve(std::vector<std::string>{"../../.."}, "/a"), "/");
    EXPECT_TRUE(is_absolute("/a"));
    EXPECT_FALSE(is_absolute("a/b"));
    EXPECT_FALSE(is_absolute(""));
}

}  // namespace
}  // namespace tallowick::shell::bridge::posix_path
