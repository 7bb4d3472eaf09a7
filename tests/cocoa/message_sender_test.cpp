// The origin of a message's sender, from WebKit's frame facts.
#include "message_sender.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tallowick::shell::cocoa {
namespace {

struct SenderCase {
    const char* name;
    MessageFrame frame;
    std::optional<std::string> expected;
    friend void PrintTo(const SenderCase& c, std::ostream* os) { *os << c.name; }
};

class MessageSender : public ::testing::TestWithParam<SenderCase> {};

TEST_P(MessageSender, GivesTheMainFrameOriginAsTheAccessRulesWriteIt) {
    EXPECT_EQ(message_sender_origin(GetParam().frame), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MessageSender,
    ::testing::Values(
        SenderCase{"default_port",
                   {true, "https", "trade.tallowick.com", 0},
                   "https://trade.tallowick.com"},
        SenderCase{"own_port", {true, "https", "127.0.0.1", 8443}, "https://127.0.0.1:8443"},
        // A default port written out is the same origin as none.
        SenderCase{"default_port_written_out",
                   {true, "https", "trade.tallowick.com", 443},
                   "https://trade.tallowick.com"},
        SenderCase{"host_case_folded",
                   {true, "https", "Trade.Tallowick.COM", 0},
                   "https://trade.tallowick.com"},
        SenderCase{"bare_ipv6", {true, "https", "::1", 8443}, "https://[::1]:8443"},
        SenderCase{
            "sub_frame_is_dropped", {false, "https", "trade.tallowick.com", 0}, std::nullopt},
        SenderCase{"no_scheme_is_opaque", {true, "", "", 0}, "null"},
        SenderCase{"file_document_is_opaque", {true, "file", "", 0}, "null"},
        SenderCase{"port_out_of_range_is_opaque", {true, "https", "a.example", 70000}, "null"},
        SenderCase{"host_that_does_not_parse_is_opaque", {true, "https", "a b", 0}, "null"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowick::shell::cocoa
