/*
 * Checks what a bus address and a display value contribute to a sandbox. The table tests call
 * bus_socket_folder with plain strings, naming paths that need not exist. The fixture tests call
 * sandbox_additions, which does depend on the file system, so SetUp first builds a temporary
 * folder with a real listening socket and TearDown removes both. A display that is not a socket
 * path is quietly ignored there, whereas a bus in a missing folder is an error.
 */
#include "sandbox_environment.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

namespace tallowick::shell::engine {
namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    const char* address;
    std::optional<std::string> folder;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const FolderCase& row, std::ostream* out) { *out << row.name; }

class BusSocketFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(BusSocketFolderTest, IsTheFolderTheProxyMounts) {
    // The second argument is the folder relative socket paths start from: "sub/bus" gives
    // "/work/sub", while an absolute path such as "/bus" ignores it and gives "/".
    EXPECT_EQ(bus_socket_folder(GetParam().address, "/work"), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BusSocketFolderTest,
    testing::Values(
        FolderCase{"plain", "unix:path=/run/user/1000/bus", "/run/user/1000"},
        FolderCase{"with_a_guid", "unix:path=/run/user/1000/bus,guid=a/b", "/run/user/1000"},
        FolderCase{"in_the_root", "unix:path=/bus", "/"},
        FolderCase{"relative", "unix:path=sub/bus", "/work/sub"},
        FolderCase{"bare_name", "unix:path=bus", "/work"},
        // The first socket path counts, wherever it is in a list of addresses; the rest
        // of the list is read as part of its path.
        FolderCase{"after_an_abstract_one", "unix:abstract=x;unix:path=/missing/bus", "/missing"},
        FolderCase{"list", "unix:path=/a/bus;unix:path=/b/bus", "/a/bus;unix:path=/b"},
        FolderCase{"abstract", "unix:abstract=/tmp/dbus-x,guid=1", std::nullopt},
        FolderCase{"tcp", "tcp:host=127.0.0.1,port=1", std::nullopt},
        FolderCase{"empty", "", std::nullopt}));

// A temporary folder holding a listening Unix socket, as a compositor's display socket is.
class SandboxAdditionsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tallowick-sandbox-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        socket_path_ = (folder_ / "wayland-9").string();
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(listener_, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed above, so copying at most one byte less than the array leaves the
        // path terminated.
        std::strncpy(address.sun_path, socket_path_.c_str(), sizeof(address.sun_path) - 1);
        // Binding creates the socket file at socket_path_; before this the path does not exist.
        ASSERT_EQ(bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(listen(listener_, 1), 0);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when listener_ may still be -1. Closing the
        // socket leaves its file behind, which remove_all then deletes.
        if (listener_ >= 0) close(listener_);
        fs::remove_all(folder_);
    }

    fs::path folder_;
    std::string socket_path_;
    int listener_ = -1;
};

TEST_F(SandboxAdditionsTest, MountsADisplaySocketNamedByItsPath) {
    const auto additions = sandbox_additions({socket_path_, std::nullopt, "/"});
    ASSERT_TRUE(additions) << additions.error();
    EXPECT_EQ(additions->paths, std::vector<std::string>{socket_path_});
}

TEST_F(SandboxAdditionsTest, MountsNothingForAnythingElse) {
    const std::string file = (folder_ / "not-a-socket").string();
    { std::ofstream(file) << "x"; }
    // In turn: unset, a bare name, empty, a regular file, a missing path and a folder. Each has to
    // succeed with no paths rather than fail.
    for (const std::optional<std::string>& display :
         {std::optional<std::string>{}, std::optional<std::string>{"wayland-0"},
          std::optional<std::string>{""}, std::optional<std::string>{file},
          std::optional<std::string>{(folder_ / "missing").string()},
          std::optional<std::string>{folder_.string()}}) {
        const auto additions = sandbox_additions({display, std::nullopt, "/"});
        ASSERT_TRUE(additions) << additions.error();
        EXPECT_EQ(additions->paths, std::vector<std::string>{}) << display.value_or("(unset)");
    }
}

TEST_F(SandboxAdditionsTest, AcceptsABusWhoseFolderExistsWithOrWithoutItsSocket) {
    // The bare "bus" resolves inside folder_, which exists. The abstract and TCP addresses have no
    // socket folder, so "/missing/bus" is not looked up.
    for (const std::string& address :
         {"unix:path=" + socket_path_, "unix:path=" + (folder_ / "no-socket-yet").string(),
          std::string("unix:path=bus"), std::string("unix:abstract=/missing/bus"),
          std::string("tcp:host=127.0.0.1,port=1")}) {
        const auto additions = sandbox_additions({std::nullopt, address, folder_.string()});
        EXPECT_TRUE(additions) << address << ": " << additions.error();
    }
}

TEST_F(SandboxAdditionsTest, RefusesABusInAFolderThatDoesNotExist) {
    const std::string missing = (folder_ / "gone").string();
    // The second address is relative, so "gone/bus" resolves to the same missing folder; its guid
    // is no part of the path but must still appear in the quoted address.
    for (const auto& [address, folder] :
         {std::pair{"unix:path=" + missing + "/bus", missing},
          std::pair{std::string("unix:path=gone/bus,guid=1"), missing}}) {
        // The display socket is valid here, which shows that a good display does not make up for a
        // bad bus.
        const auto additions = sandbox_additions({socket_path_, address, folder_.string()});
        ASSERT_FALSE(additions) << address;
        EXPECT_NE(additions.error().find("DBUS_SESSION_BUS_ADDRESS=\"" + address + "\""),
                  std::string::npos)
            << additions.error();
        EXPECT_NE(additions.error().find("the folder " + folder + ", which does not exist"),
                  std::string::npos)
            << additions.error();
    }
}

}  // namespace
}  // namespace tallowick::shell::engine
