// The bridge end to end in the core: calls as the ports hand them over, the checks in
// order, the answers as the page receives them, and the event system.
#include "page_environment.h"

#include <gtest/gtest.h>

#include <optional>

namespace tallowick::shell::bridge {
namespace {

// Written as an origin, without the trailing slash that the configured front-end address has; the
// allowed-origin header is compared with exactly this text.
constexpr std::string_view kTrading = "https://trade.example";
// Exactly 20 characters, which the channel tests depend on: the key is cut from the front of the
// text by length.
constexpr std::string_view kKey = "0123456789abcdefghij";

// A message as the shell's own script world posts it: key and origin in front.
std::string enveloped(std::string_view message, std::string_view origin = kTrading,
                      std::string_view key = kKey) {
    // Nothing separates the key from the origin, so the key's fixed length marks the boundary, and
    // the newline ends the origin. With the defaults, 20 + 21 + 1 = 42 characters stand before the
    // message.
    return std::string(key) + std::string(origin) + "\n" + std::string(message);
}

// Records what the environment asks of the port.
class RecordingHost final : public Host {
public:
    // Scripts are stored and not run. Events arrive here, while the answers to channel messages go
    // through the callbacks given to channel_call, so a test can check the two apart.
    void evaluate_script(std::string_view webview_label, std::string script) override {
        scripts.emplace_back(std::string(webview_label), std::move(script));
    }
    // Reports success each time, so a toggle call that reaches the host is answered with "ok".
    std::expected<void, std::string> toggle_maximize(std::string_view window_label) override {
        toggled.emplace_back(window_label);
        return {};
    }
    // Web view label first, then the script, in the order they were sent.
    std::vector<std::pair<std::string, std::string>> scripts;
    std::vector<std::string> toggled;
};

// Dropped and answered are separate flags, so a test can tell a call that was refused with a text
// from one that got no answer at all.
struct SchemeAnswer {
    int status = 0;
    SchemeReply reply;
    bool dropped = false;
    bool answered = false;
};

// GoogleTest builds a new fixture for each test, so listeners, resources and recorded scripts do
// not carry over from one test to the next.
class PageEnvironmentTest : public ::testing::Test {
protected:
    // The value() call throws if the configuration is refused, which fails the test before its
    // body runs. The directories are fixed texts, so the expected paths do not depend on the
    // machine that runs the tests.
    PageEnvironmentTest()
        : config_(
              build_product_config_from({.front_end_address = "https://trade.example/"}).value()),
          environment_(config_, host_, registry_,
                       Directories{.home = "/home/u",
                                   .data = "/home/u/.local/share",
                                   .config = "/home/u/.config",
                                   .cache = "/home/u/.cache",
                                   .runtime = "",
                                   .temp = "/tmp",
                                   .user = {{"Download", "/home/u/Downloads"}}},
                       std::string(kKey)) {}

    // A call over the call scheme from `origin`, while the web view shows `document`.
    SchemeAnswer scheme_call(std::string_view command, std::string body = "{}",
                             std::string_view origin = kTrading, std::string_view key = kKey,
                             std::optional<std::string_view> document = std::nullopt,
                             std::string_view window = "main") {
        // Only the two separators used in command names are escaped: "plugin:app|name" becomes
        // "plugin%3Aapp%7Cname". A command with other reserved characters would need more cases
        // here.
        std::string uri = "tallowick-bridge://localhost/";
        for (const char c : command) {
            if (c == ':')
                uri += "%3A";
            else if (c == '|')
                uri += "%7C";
            else
                uri += c;
        }
        // The launch key and the origin travel as headers here, whereas a channel message carries
        // both in front of its text.
        const SchemeRequest request{"POST",
                                    uri,
                                    {{"Content-Type", "application/json"},
                                     {"Tallowick-Callback", "11"},
                                     {"Tallowick-Error", "12"},
                                     {"Tallowick-Launch-Key", std::string(key)},
                                     {"Origin", std::string(origin)}},
                                    body};
        // The callbacks write to this local by reference, so the tests count on an answer or a
        // drop before handle_scheme_request returns.
        SchemeAnswer answer;
        // Without an explicit document the web view is taken to show the calling origin, so the
        // two agree unless a test makes them differ.
        environment_.handle_scheme_request(
            request, Caller{std::string(window), "main"}, document.value_or(origin),
            [&](int status, const SchemeReply& reply) {
                answer.answered = true;
                answer.status = status;
                answer.reply = reply;
            },
            [&] { answer.dropped = true; });
        return answer;
    }

    // Gives an empty text when the header is absent, as after a dropped call, so the result then
    // matches neither "ok" nor "error". This is the bridge's own status, apart from the numeric
    // one kept in SchemeAnswer.
    static std::string status_of(const SchemeAnswer& answer) {
        const std::string* status = find_header(answer.reply.headers, "Tallowick-Status");
        return status != nullptr ? *status : "";
    }

    // What a channel message made the environment send back: scripts run in the page as
    // they are, replies as "reply <text>" (with "+<n> bytes" for raw bytes).
    std::vector<std::string> channel_call(const std::string& text,
                                          std::string_view document = kTrading,
                                          std::optional<Bytes> attached = std::nullopt) {
        // Collects scripts and replies in one list in order of arrival; a list that stays empty
        // means the message was dropped in silence.
        std::vector<std::string> run;
        environment_.handle_channel_message(
            text, Caller{"main", "main"}, document,
            [&](std::string script) { run.push_back(script); },
            [&](ChannelReply reply) {
                run.push_back(
                    "reply " + reply.text +
                    (reply.bytes ? " +" + std::to_string(reply.bytes->size()) + " bytes" : ""));
            },
            std::move(attached));
        return run;
    }

    // Members are initialised in the order they are declared, and environment_ is built from the
    // three before it, so it has to stay last. It is also destroyed first, while the others still
    // exist.
    ProductConfig config_;
    RecordingHost host_;
    MenuRegistry registry_;
    PageEnvironment environment_;
};

// Calls that are granted and succeed, with the answer checked in full: status header, content
// type, JSON value and allowed origin.
TEST_F(PageEnvironmentTest, AnswersTheTradingPagesCalls) {
    struct Case {
        std::string_view command;
        std::string body;
        // Holds a JSON value, so the nullptr rows expect a JSON null, the answer of an operation
        // with nothing to return.
        Json expected;
    };
    // The path rows follow from the fixture's directories. AppData is the data directory plus the
    // product identifier, and AppLog adds "logs" to that. Joining "/a", "b" and "../c" gives
    // "/a/b/../c", which is reduced to "/a/c". The "null" body shows that a call without arguments
    // need not send an object.
    const Case cases[] = {
        {"plugin:app|name", "{}", "Tallowick"},
        {"plugin:app|identifier", "null", "com.tallowick.desktop"},
        {"plugin:app|shell_version", "{}", "0.1.0"},
        {"plugin:app|bundle_type", "{}", nullptr},
        {"plugin:path|join", R"({"paths":["/a","b","../c"]})", "/a/c"},
        {"plugin:path|resolve_directory", R"({"directory":"AppData"})",
         "/home/u/.local/share/com.tallowick.desktop"},
        {"plugin:path|resolve_directory", R"({"directory":"AppLog","path":"x.log"})",
         "/home/u/.local/share/com.tallowick.desktop/logs/x.log"},
        {"plugin:path|resolve_directory", R"({"directory":"Download"})", "/home/u/Downloads"},
        {"plugin:path|basename", R"({"path":"/a/b.txt","ext":".txt"})", "b"},
        {"plugin:event|emit", R"({"event":"tick","payload":1})", nullptr},
    };
    for (const Case& c : cases) {
        const SchemeAnswer answer = scheme_call(c.command, c.body);
        ASSERT_TRUE(answer.answered) << c.command;
        EXPECT_EQ(status_of(answer), "ok") << c.command << ": " << answer.reply.body;
        EXPECT_EQ(answer.reply.content_type, "application/json");
        // Parsed before comparing, because a text answer arrives as JSON with its quotes.
        EXPECT_EQ(Json::parse(answer.reply.body), c.expected) << c.command;
        const std::string* allowed =
            find_header(answer.reply.headers, "Access-Control-Allow-Origin");
        // An assertion and not an expectation, since the next line dereferences the pointer. A
        // browser withholds a cross-origin answer from the page when this header does not match
        // its origin.
        ASSERT_NE(allowed, nullptr);
        EXPECT_EQ(*allowed, kTrading);
    }
}

// Each refusal is an answer with status "error" and plain text, where a success carries JSON. The
// exact words are compared, so changing a message means changing its row here.
TEST_F(PageEnvironmentTest, RefusesWithTheFixedTexts) {
    struct Case {
        const char* name;
        std::string_view command;
        std::string_view origin;
        std::string_view window;
        std::string expected;
    };
    // The rows separate the stages of a call. Plugin commands that are not granted, or come from
    // the wrong origin or window, get the ACL text; a command without the plugin prefix is "not
    // found" from either origin. The last two rows pass the ACL and fail later, in the operation
    // itself or in reading its arguments.
    const Case cases[] = {
        {"ungranted key", "plugin:window|set_title", kTrading, "main",
         "Command plugin:window|set_title not allowed by ACL"},
        {"print is not granted", "plugin:webview|print", kTrading, "main",
         "Command plugin:webview|print not allowed by ACL"},
        {"another origin", "plugin:app|name", "https://other.example", "main",
         "Command plugin:app|name not allowed by ACL"},
        {"plain http", "plugin:app|name", "http://trade.example", "main",
         "Command plugin:app|name not allowed by ACL"},
        {"another window", "plugin:app|name", kTrading, "other",
         "Command plugin:app|name not allowed by ACL"},
        {"unknown group", "plugin:unknown|anything", kTrading, "main",
         "Command plugin:unknown|anything not allowed by ACL"},
        {"application command", "save", kTrading, "main", "Command save not found"},
        {"application command from elsewhere", "save", "https://other.example", "main",
         "Command save not found"},
        {"granted key whose operation fails", "plugin:tray|new", kTrading, "main",
         "status-bar items are not available on this platform"},
        {"bad arguments", "plugin:path|join", kTrading, "main",
         "invalid argument \"paths\" for path|join: expected an array of texts"},
    };
    for (const Case& c : cases) {
        // With no document given it follows the row's origin, so a refusal comes from the origin
        // itself and not from a mismatch with the page shown.
        const SchemeAnswer answer =
            scheme_call(c.command, "{}", c.origin, kKey, std::nullopt, c.window);
        ASSERT_TRUE(answer.answered) << c.name;
        EXPECT_EQ(status_of(answer), "error") << c.name;
        EXPECT_EQ(answer.reply.content_type, "text/plain") << c.name;
        EXPECT_EQ(answer.reply.body, c.expected) << c.name;
    }
}

// A message from a document that is no longer (or not yet) the one shown counts as
// coming from an opaque origin, whatever origin it names.
TEST_F(PageEnvironmentTest, TrustsTheOriginOnlyForTheDocumentShown) {
    // Key, command and named origin would all be accepted; only the shown document differs, and
    // that alone turns the call into a refusal.
    const SchemeAnswer answer =
        scheme_call("plugin:app|name", "{}", kTrading, kKey, "https://other.example");
    EXPECT_EQ(answer.reply.body, "Command plugin:app|name not allowed by ACL");
    // The empty text stands for a web view that shows no document yet. It has to be passed
    // explicitly, because leaving it out would fall back to the origin.
    const SchemeAnswer before_any = scheme_call("plugin:app|name", "{}", kTrading, kKey, "");
    EXPECT_EQ(before_any.reply.body, "Command plugin:app|name not allowed by ACL");
}

TEST_F(PageEnvironmentTest, DropsCallsWithoutTheLaunchKey) {
    // Besides the empty key, one differs only in the case of its last letter and one is the right
    // key with a character added, so neither a near match nor a matching prefix is enough.
    const std::string_view keys[] = {"", "0123456789abcdefghiJ", "0123456789abcdefghij0"};
    for (const auto key : keys) {
        // Listening is used because it would leave a trace: a listener registered by mistake would
        // receive the event emitted at the end of the test.
        const SchemeAnswer answer =
            scheme_call("plugin:event|listen", R"({"event":"e","handler":5})", kTrading, key);
        EXPECT_TRUE(answer.dropped) << key;
        EXPECT_FALSE(answer.answered) << key;
    }
    // On the message channel the key is the text's first 20 characters.
    const std::string_view channel_keys[] = {"", "0123456789abcdefghiJ", "123456789abcdefghij"};
    // The last of these lacks the first character of the real key. Cutting 20 characters then
    // takes in the "h" of the origin, so the comparison fails although the other 19 characters are
    // right.
    for (const auto key : channel_keys) {
        const auto run = channel_call(enveloped(R"({"cmd":"plugin:event|listen","callback":1,)"
                                                R"("error":2,"payload":{"event":"e","handler":5}})",
                                                kTrading, key));
        EXPECT_TRUE(run.empty()) << key;
        // Nor does a key written into the message itself count.
        EXPECT_TRUE(channel_call(std::string(key) +
                                 R"({"cmd":"plugin:event|listen","callback":1,)"
                                 R"("error":2,"key":")" +
                                 std::string(kKey) + R"(","origin":"https://trade.example"})")
                        .empty())
            << key;
    }
    // Nothing ran: no listener was registered.
    environment_.events().emit("e", 1);
    EXPECT_TRUE(host_.scripts.empty());
}

// A preflight has to be answered without the launch key, since browsers send it ahead of the real
// request and without the custom headers' values.
TEST_F(PageEnvironmentTest, AnswersPreflightsAndRefusesMalformedCalls) {
    SchemeAnswer preflight;
    environment_.handle_scheme_request(
        SchemeRequest{"OPTIONS", "tallowick-bridge://localhost/x", {{"Origin", "https://a.b"}}, ""},
        Caller{"main", "main"}, kTrading,
        [&](int status, const SchemeReply& reply) {
            preflight.status = status;
            preflight.reply = reply;
        },
        [] {});
    EXPECT_EQ(preflight.status, 204);
    // The asking origin is echoed even though it is not the trading page's; the refusal comes with
    // the call itself, not with the preflight.
    EXPECT_EQ(*find_header(preflight.reply.headers, "Access-Control-Allow-Origin"), "https://a.b");

    // Key and origin are right here, so the unfinished JSON is reported to the page and not
    // dropped in silence.
    const SchemeAnswer bad_json = scheme_call("plugin:app|name", "{");
    EXPECT_EQ(status_of(bad_json), "error");
    EXPECT_EQ(bad_json.reply.body, "malformed bridge call: the call's JSON payload does not parse");
}

TEST_F(PageEnvironmentTest, AnswersChannelMessagesInThePage) {
    // A reply begins with the identifier of the callback to run, then the JSON value: 7 on success
    // and 8 on failure in these messages.
    const auto run = channel_call(
        enveloped(R"({"cmd":"plugin:app|version","callback":7,"error":8,"payload":{}})"));
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0], R"(reply 7,"0.1.0")");

    const auto refused =
        channel_call(enveloped(R"({"cmd":"plugin:window|close","callback":7,"error":8})"));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], R"(reply 8,"Command plugin:window|close not allowed by ACL")");

    // This message names no callbacks, so there is nothing to address a reply to, and the
    // complaint goes to the page's console as a script.
    const auto malformed = channel_call(enveloped("{\"cmd\": 5}"));
    ASSERT_EQ(malformed.size(), 1u);
    EXPECT_EQ(malformed[0],
              R"(console.error("malformed bridge message: the message has no text \"cmd\"");)");
}

// Bytes posted beside the text are the call's payload, whatever the text says of one.
TEST_F(PageEnvironmentTest, TakesBytesPostedBesideTheTextAsThePayload) {
    // The text carries a valid payload of its own, so the first check succeeds with "a". The
    // second sends the same text with bytes beside it and fails, which shows that the bytes
    // replaced the payload.
    const std::string text =
        enveloped(R"({"cmd":"plugin:path|join","callback":7,"error":8,"payload":{"paths":["a"]}})");
    EXPECT_EQ(channel_call(text), std::vector<std::string>{R"(reply 7,"a")"});
    EXPECT_EQ(
        channel_call(text, kTrading, Bytes{1, 2, 3}),
        std::vector<std::string>{R"(reply 8,"path|join takes JSON arguments, not raw bytes")"});
    // Over the size limit: refused before the call is read.
    const auto large = channel_call(text, kTrading, Bytes(kMaximumMessageSize + 1));
    // The size has to be asserted before indexing, since a dropped message would leave the list
    // empty.
    ASSERT_EQ(large.size(), 1u);
    EXPECT_NE(large[0].find("larger than 64 MiB"), std::string::npos);
}

// The origin in the envelope, which the shell's own world writes, and the document the web
// view shows must agree; what the message itself says of its origin counts for nothing.
TEST_F(PageEnvironmentTest, AttributesChannelMessagesToTheEnvelopesOrigin) {
    struct Case {
        std::string_view name;
        std::string_view envelope_origin;
        std::string_view document;
        bool granted;
    };
    // Each message claims the trading origin in its own text. Only the row whose envelope and
    // shown document both name that origin is granted; the "null" origin of an opaque document is
    // refused even while the trading page is shown.
    const Case cases[] = {
        {"the trading page", kTrading, kTrading, true},
        {"another origin's document", "https://other.example", "https://other.example", false},
        {"an opaque document", "null", kTrading, false},
        {"a document since replaced", kTrading, "https://other.example", false},
        {"a claim the shown document does not match", "https://other.example", kTrading, false},
    };
    for (const Case& c : cases) {
        const auto run =
            channel_call(enveloped(R"({"cmd":"plugin:app|version","callback":7,"error":8,)"
                                   R"("origin":"https://trade.example"})",
                                   c.envelope_origin),
                         c.document);
        ASSERT_EQ(run.size(), 1u) << c.name;
        // Both sides are true or false: a granted call replies through callback 7, and a refused
        // one must not.
        EXPECT_EQ(run[0].starts_with("reply 7,"), c.granted) << c.name << ": " << run[0];
    }
}

// Lengths are checked before anything is read: a text over the limit is dropped unread
// even with the key; a message over the limit behind the right key gets a console error.
TEST_F(PageEnvironmentTest, BoundsChannelTextsBeforeReadingThem) {
    // The envelope overwrites the first 42 spaces in place, so the text keeps its length of one
    // character over the limit. It has a valid key and origin, which leaves the length as the
    // reason for the drop.
    std::string huge(kMaximumChannelText + 1, ' ');
    huge.replace(0, kKey.size() + kTrading.size() + 1, enveloped("", kTrading));
    EXPECT_TRUE(channel_call(huge).empty());

    // Here the message is one character over its own limit, and the envelope adds 42 more. An
    // answer comes back only if the limit for the whole text leaves room for that, so the two
    // limits must not be set equal.
    std::string large = enveloped(std::string(kMaximumMessageSize + 1, ' '));
    const auto run = channel_call(large);
    ASSERT_EQ(run.size(), 1u);
    EXPECT_NE(run[0].find("larger than 64 MiB"), std::string::npos);

    // Nothing at all, a key with no origin line after it, and a text too short to hold a key: each
    // ends without an answer, not even a console error.
    for (const std::string& text : {std::string(), std::string(kKey), std::string("x\n{}")}) {
        EXPECT_TRUE(channel_call(text).empty()) << text;
    }
}

// Follows one listener through its life: listen, emit, emit to another target, unlisten, and the
// loss of listeners when a new document is committed.
TEST_F(PageEnvironmentTest, DeliversEventsToListenersOfTheShownDocument) {
    const SchemeAnswer listened = scheme_call(
        "plugin:event|listen", R"({"event":"price","target":{"kind":"any"},"handler":99})");
    ASSERT_EQ(status_of(listened), "ok") << listened.reply.body;
    // The answer to listen is the listener's identifier, which unlisten needs and which each
    // delivered event repeats as "id".
    const auto id = Json::parse(listened.reply.body).get<std::uint32_t>();

    scheme_call("plugin:event|emit", R"({"event":"price","payload":{"bid":1.5}})");
    ASSERT_EQ(host_.scripts.size(), 1u);
    EXPECT_EQ(host_.scripts[0].first, "main");
    // The page's handler number comes first, then the event. The guard in front makes the script
    // do nothing in a document that has no dispatch function.
    EXPECT_EQ(host_.scripts[0].second,
              "window.ShellDispatchEvent && window.ShellDispatchEvent(99, "
              R"({"event":"price","id":)" +
                  std::to_string(id) + R"(,"payload":{"bid":1.5}});)");

    // emit_to another window's listeners: a listener for any target still hears it.
    scheme_call("plugin:event|emit_to",
                R"({"event":"price","target":{"kind":"window","label":"x"},"payload":2})");
    // Still counted from the start of the test: one script from emit and one from emit_to. The
    // later checks expect the same 2, so they prove that nothing more was sent.
    EXPECT_EQ(host_.scripts.size(), 2u);

    scheme_call("plugin:event|unlisten",
                R"({"event":"price","listenerId":)" + std::to_string(id) + "}");
    scheme_call("plugin:event|emit", R"({"event":"price"})");
    EXPECT_EQ(host_.scripts.size(), 2u) << "an unlistened listener got an event";

    // A new listener is needed, because the first was removed above and could not show what
    // committing a document does.
    scheme_call("plugin:event|listen", R"({"event":"price","handler":5})");
    environment_.document_committed("main");
    scheme_call("plugin:event|emit", R"({"event":"price"})");
    EXPECT_EQ(host_.scripts.size(), 2u) << "a listener outlived its document";

    // Event names are checked when listening, so a name with a space is answered with an error and
    // registers nothing.
    const SchemeAnswer bad_name =
        scheme_call("plugin:event|listen", R"({"event":"no spaces","handler":5})");
    EXPECT_EQ(status_of(bad_name), "error");
}

// The result tells the shell whether to wait for the page: false when nobody listens for that
// window, true once the event has been sent to a listener.
TEST_F(PageEnvironmentTest, HoldsTheCloseRequestOnlyWhileAPageListens) {
    EXPECT_FALSE(environment_.hold_close_request("main"));
    const SchemeAnswer listened = scheme_call(
        "plugin:event|listen",
        R"({"event":"window-close-requested","target":{"kind":"window","label":"main"},"handler":3})");
    const auto id = Json::parse(listened.reply.body).get<std::uint32_t>();
    // The listener is bound to the window "main", so asking for another window neither holds the
    // close nor sends an event; the single script counted below confirms it.
    EXPECT_FALSE(environment_.hold_close_request("other"));
    EXPECT_TRUE(environment_.hold_close_request("main"));
    ASSERT_EQ(host_.scripts.size(), 1u);
    EXPECT_NE(host_.scripts[0].second.find(R"("event":"window-close-requested")"),
              std::string::npos);
    scheme_call("plugin:event|unlisten",
                R"({"event":"window-close-requested","listenerId":)" + std::to_string(id) + "}");
    // Removing the listener has to release the window again, or it would go on waiting for a page
    // that no longer takes part.
    EXPECT_FALSE(environment_.hold_close_request("main"));
}

TEST_F(PageEnvironmentTest, TogglesTheCallersWindow) {
    // The arguments are empty, so the window to toggle comes from the caller the port passed in
    // and not from anything the page wrote.
    const SchemeAnswer answer = scheme_call("plugin:window|internal_toggle_maximize");
    EXPECT_EQ(status_of(answer), "ok");
    EXPECT_EQ(host_.toggled, std::vector<std::string>{"main"});
}

TEST_F(PageEnvironmentTest, ClosesResources) {
    // A plain int serves as the resource, since the checks concern only the identifier and the
    // kind recorded with it.
    const std::uint32_t id =
        environment_.resources().add(ResourceKind::image, std::make_shared<int>(1));
    EXPECT_TRUE(environment_.resources().get(id, ResourceKind::image).has_value());
    // A known identifier asked for under the wrong kind is an error that names both kinds, not an
    // object of an unexpected type.
    EXPECT_EQ(environment_.resources().get(id, ResourceKind::menu).error(),
              "the resource " + std::to_string(id) + " is an image, not a menu");
    EXPECT_EQ(
        status_of(scheme_call("plugin:resources|close", R"({"rid":)" + std::to_string(id) + "}")),
        "ok");
    // Closing the same identifier twice is an ordinary error answer, so a page that loses count
    // learns of it.
    const SchemeAnswer again =
        scheme_call("plugin:resources|close", R"({"rid":)" + std::to_string(id) + "}");
    EXPECT_EQ(again.reply.body, "there is no resource with the identifier " + std::to_string(id));
}

// `levels` arrays inside one another.
std::string nested(std::size_t levels) {
    // nested(3) gives "[[[]]]". Building the text by length keeps even 100000 levels cheap and
    // free of recursion here.
    return std::string(levels, '[') + std::string(levels, ']');
}

// A refused payload must have no side effect: the caller sees an error and no listener gets a
// script, so an event is never both refused and delivered.
TEST_F(PageEnvironmentTest, DeepPayloadsAreRefusedAndNeverReportedAsDelivered) {
    const std::string too_deep =
        R"(invalid argument "payload" for event|emit: nested deeper than 256 levels)";
    struct Case {
        const char* name;
        std::string command;
        std::string arguments;
        // When false, no listener is registered, to show that depth is checked even if nobody
        // would receive the event.
        bool with_listener;
        std::string error;  // "": delivered
    };
    const std::string emit = "plugin:event|emit";
    // The bound is counted from the argument itself: 256 arrays pass and 257 do not, without
    // counting the object around them. The last row shows that the limit covers other operations
    // too, and wins over the check for an array of texts.
    const Case cases[] = {
        {"at the bound", emit, R"({"event":"e","payload":)" + nested(256) + "}", true, ""},
        {"one past it", emit, R"({"event":"e","payload":)" + nested(257) + "}", true, too_deep},
        {"1e3 without a listener", emit, R"({"event":"e","payload":)" + nested(1000) + "}", false,
         too_deep},
        {"1e5 with a listener", emit, R"({"event":"e","payload":)" + nested(100000) + "}", true,
         too_deep},
        {"emit_to", "plugin:event|emit_to",
         R"({"event":"e","target":{"kind":"any"},"payload":)" + nested(5000) + "}", true,
         R"(invalid argument "payload" for event|emit_to: nested deeper than 256 levels)"},
        {"any operation's arguments", "plugin:path|join", R"({"paths":)" + nested(300) + "}", false,
         R"(invalid argument "paths" for path|join: nested deeper than 256 levels)"},
    };
    for (const Case& c : cases) {
        // Scripts left from the row before would upset the counts below.
        host_.scripts.clear();
        if (c.with_listener) {
            ASSERT_EQ(status_of(scheme_call("plugin:event|listen", R"({"event":"e","handler":5})")),
                      "ok");
        }
        const SchemeAnswer answer = scheme_call(c.command, c.arguments);
        ASSERT_TRUE(answer.answered) << c.name;
        if (c.error.empty()) {
            EXPECT_EQ(status_of(answer), "ok") << c.name;
            ASSERT_EQ(host_.scripts.size(), 1u) << c.name;
            // Looks for all 256 levels in the script, so a payload that was cut short on its way
            // would fail.
            EXPECT_NE(host_.scripts[0].second.find(nested(256)), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(status_of(answer), "error") << c.name;
            EXPECT_EQ(answer.reply.body, c.error) << c.name;
            EXPECT_TRUE(host_.scripts.empty()) << c.name;
        }
        environment_.document_committed("main");  // the listeners go
    }
    // The message channel refuses in the same words.
    ASSERT_EQ(status_of(scheme_call("plugin:event|listen", R"({"event":"e","handler":5})")), "ok");
    host_.scripts.clear();
    const auto run = channel_call(enveloped(R"({"cmd":"plugin:event|emit","callback":1,"error":2,)"
                                            R"("payload":{"event":"e","payload":)" +
                                            nested(1000) + "}}"));
    ASSERT_EQ(run.size(), 1u);
    // Dumping the text as JSON adds the quotes and escapes those around "payload", as the channel
    // does with each text it sends.
    EXPECT_EQ(run[0], "reply 2," + Json(too_deep).dump());
    EXPECT_TRUE(host_.scripts.empty());
    // The shell's own raising of an event refuses a deep payload in the same way.
    const auto raised = environment_.events().emit("e", Json::parse(nested(300)));
    ASSERT_FALSE(raised.has_value());
    // No page called an operation here, so the message names no argument or command, unlike the
    // ones above.
    EXPECT_EQ(raised.error(), "the event's payload is nested deeper than 256 levels");
    EXPECT_TRUE(host_.scripts.empty());
}

// C functions that take a path stop at a NUL, so "/tmp/ok.png", a NUL and ".txt" would be opened
// as "/tmp/ok.png" after being checked as something else. The whole text is therefore refused.
TEST_F(PageEnvironmentTest, TextsWithNulBytesAreRefusedNotCut) {
    struct Case {
        std::string_view command;
        std::string arguments;
        std::string error;
    };
    const Case cases[] = {
        {"plugin:image|from_path", R"({"path":"/tmp/ok.png\u0000.txt"})",
         R"(invalid argument "path" for image|from_path: expected a text without NUL bytes)"},
        {"plugin:path|normalize", R"({"path":"/a\u0000/b"})",
         R"(invalid argument "path" for path|normalize: expected a text without NUL bytes)"},
        {"plugin:path|join", R"({"paths":["/a","b\u0000"]})",
         R"(invalid argument "paths" for path|join: expected a text without NUL bytes)"},
        {"plugin:path|resolve_directory", R"({"directory":"AppData","path":"x\u0000y"})",
         R"(invalid argument "path" for path|resolve_directory: expected a text without NUL bytes)"},
        {"plugin:path|resolve_directory", R"({"directory":"AppData\u0000"})",
         R"(invalid argument "directory" for path|resolve_directory: expected a text without NUL bytes)"},
    };
    for (const Case& c : cases) {
        const SchemeAnswer answer = scheme_call(c.command, c.arguments);
        EXPECT_EQ(status_of(answer), "error") << c.command;
        EXPECT_EQ(answer.reply.body, c.error) << c.command;
    }
}

TEST_F(PageEnvironmentTest, ImagesGoWithTheDocumentThatMadeThem) {
    // One pixel in RGBA is four bytes, the amount the byte count shows further down.
    const SchemeAnswer made =
        scheme_call("plugin:image|new", R"({"rgba":[1,2,3,4],"width":1,"height":1})");
    ASSERT_EQ(status_of(made), "ok") << made.reply.body;
    // Owned by "main" like the image, so the later difference between them comes from the kind and
    // not from the owner.
    const std::uint32_t menu =
        environment_.resources().add(ResourceKind::menu, std::make_shared<int>(1), {"main", 0});
    EXPECT_EQ(environment_.resources().bytes(ResourceKind::image), 4u);
    // A commit in another web view must leave both resources alone.
    environment_.document_committed("other");
    EXPECT_EQ(environment_.resources().size(), 2u);
    environment_.document_committed("main");
    EXPECT_EQ(environment_.resources().bytes(ResourceKind::image), 0u);
    // The answer to image|new is the identifier as a JSON number, so its text can be pasted
    // straight into the next call.
    EXPECT_EQ(scheme_call("plugin:image|size", R"({"rid":)" + made.reply.body + "}").reply.body,
              "there is no resource with the identifier " + made.reply.body);
    // Menus (and tray icons) stay.
    EXPECT_TRUE(environment_.resources().get(menu, ResourceKind::menu).has_value());
}

TEST_F(PageEnvironmentTest, AnswersNestedTooDeepAreSentAsErrors) {
    // Starts with one empty array and wraps it 300 times, giving 301 levels, well over the bound
    // of 256.
    Json deep = Json::array();
    for (int i = 0; i < 300; ++i) deep = Json::array({std::move(deep)});
    // The operation succeeded, but encoding its answer turns it into an error: the scheme status
    // says so, and the channel uses error callback 2 in place of 1.
    const SchemeReply scheme = encode_scheme_reply(Reply::success(deep), "o");
    EXPECT_EQ(*find_header(scheme.headers, "Tallowick-Status"), "error");
    EXPECT_EQ(scheme.body, "the answer is nested deeper than 256 levels");
    EXPECT_EQ(channel_reply(1, 2, Reply::success(deep)).text,
              "2,\"the answer is nested deeper than 256 levels\"");
}

TEST(Responder, AnswersOnceAndNeverLeavesACallWaiting) {
    std::vector<Reply> replies;
    {
        // The first answer wins and the second is ignored. The count is taken after the scope
        // ends, so it also shows that the destructor adds nothing once a call is answered.
        Responder responder([&](Reply reply) { replies.push_back(std::move(reply)); }, [] {});
        responder.answer(Reply::success(Json(1)));
        responder.answer(Reply::success(Json(2)));
    }
    ASSERT_EQ(replies.size(), 1u);
    {
        // Destroyed without an answer, a responder sends a failure itself; otherwise the page
        // would wait for ever.
        Responder forgotten([&](Reply reply) { replies.push_back(std::move(reply)); }, [] {});
    }
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_FALSE(replies[1].ok);
    bool dropped = false;
    {
        // Dropping counts as settling the call: the second callback runs, and the destructor then
        // sends no failure, so the number of replies stays at 2.
        Responder responder([&](Reply reply) { replies.push_back(std::move(reply)); },
                            [&] { dropped = true; });
        responder.drop();
    }
    EXPECT_TRUE(dropped);
    EXPECT_EQ(replies.size(), 2u);
}

TEST(ReplyEncoding, CarriesBytesTextAndJson) {
    const Reply bytes = Reply::success(Bytes{0, 1, 255});
    EXPECT_EQ(encode_scheme_reply(bytes, "o").content_type, "application/octet-stream");
    // The length is given because the bytes begin with a NUL, at which a plain literal would end.
    EXPECT_EQ(encode_scheme_reply(bytes, "o").body, std::string("\x00\x01\xff", 3));
    // On the channel the bytes travel beside the text, which is then only the callback's
    // identifier with no JSON after it.
    EXPECT_EQ(channel_reply(1, 2, bytes), (ChannelReply{"1", Bytes{0, 1, 255}}));
    EXPECT_EQ(channel_reply(1, 2, Reply::success(Text{"x"})).text, R"(1,"x")");
    // Text that is not valid UTF-8 still makes valid JSON.
    EXPECT_EQ(channel_reply(1, 2, Reply::failure("a\xff")).text, "2,\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace tallowick::shell::bridge
