// Reading a call's arguments by an operation's schema: what each kind of argument takes,
// the text of each fault, the order faults are found in, and the group a table becomes.
#include "operation_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tallowick::shell::bridge {
namespace {

// One caller serves for all the calls here; the expected errors name the operation and the
// argument, not the caller.
const Caller kCaller{"main", "main"};

// The arguments `payload` gives by `schema`, or the error, as the operation "test|op".
// Args refers into the message and the schema: both stay until the next read.
Result<Args> read(const std::vector<ArgSpec>& schema, Payload payload) {
    // Static, so that the message outlives the returned Args. Each read replaces the payload, so
    // finish with one Args before reading the next. The caller's schema must last as long too.
    static BridgeMessage message;
    message.payload = std::move(payload);
    const Call call{"test", "op", message, kCaller, Responder()};
    return read_arguments(call, schema);
}

// For a case with a single argument. The schema is static for the same reason as the message: a
// local vector would be gone when Args is used. The next call of this overload overwrites it.
Result<Args> read(const ArgSpec& spec, std::string_view payload) {
    static std::vector<ArgSpec> schema;
    schema = {spec};
    return read(schema, Json::parse(payload));
}

// Builds the full text of a fault, so the tests compare whole errors and not parts. For "a" and "a
// text" it gives: invalid argument "a" for test|op: expected a text. The name test|op must match
// the Call that read() makes.
std::string invalid(std::string_view name, std::string_view expected) {
    return "invalid argument \"" + std::string(name) + "\" for test|op: expected " +
           std::string(expected);
}

// One argument's schema, the payload it is read from and the whole error expected. The error is
// not just the part after "expected", because a payload that is no object is refused in other
// words.
struct Fault {
    const char* name;
    ArgSpec spec;
    const char* payload;
    std::string error;
};

TEST(ReadArguments, FaultsAreNamedByTheArgumentAndWhatItTakes) {
    // Left out, null and wrong are told apart: a "text or null" must be present, and an optional
    // boolean may be left out but not null. A choice left out is reported as a missing text, since
    // the list of choices is for a text that is none of them. The far point's 2e9 would fit a
    // signed 32-bit integer, whose top is 2147483647, so the bound on a point is tighter than
    // that.
    const Fault faults[] = {
        {"text left out", arg::text("a"), "{}", invalid("a", "a text")},
        {"text as null", arg::text("a"), R"({"a": null})", invalid("a", "a text")},
        {"text as a number", arg::text("a"), R"({"a": 5})", invalid("a", "a text")},
        {"text with NUL", arg::text("a"), R"({"a": "x\u0000y"})",
         invalid("a", "a text without NUL bytes")},
        {"optional text as a number", arg::optional_text("a"), R"({"a": 5})",
         invalid("a", "a text or null")},
        {"text or null left out", arg::text_or_null("a"), "{}", invalid("a", "a text or null")},
        {"unknown choice", arg::choice("a", {"x", "y", "z"}), R"({"a": "w"})",
         invalid("a", R"("x", "y" or "z")")},
        {"choice left out", arg::choice("a", {"x", "y"}), "{}", invalid("a", "a text")},
        {"texts with a number", arg::texts("a"), R"({"a": ["x", 1]})",
         invalid("a", "an array of texts")},
        {"texts with NUL", arg::texts("a"), R"({"a": ["x", "\u0000"]})",
         invalid("a", "a text without NUL bytes")},
        {"u32 past 32 bits", arg::u32("a"), R"({"a": 4294967296})",
         invalid("a", "an unsigned 32-bit integer")},
        {"u32 negative", arg::u32("a"), R"({"a": -1})", invalid("a", "an unsigned 32-bit integer")},
        {"u32 fraction", arg::u32("a"), R"({"a": 1.5})",
         invalid("a", "an unsigned 32-bit integer")},
        {"boolean as null", arg::boolean("a"), R"({"a": null})", invalid("a", "true or false")},
        {"defaulted boolean as a text", arg::boolean("a", true), R"({"a": "yes"})",
         invalid("a", "true or false")},
        {"optional boolean as null", arg::boolean("a").optional(), R"({"a": null})",
         invalid("a", "true or false")},
        {"number as a text", arg::number("a"), R"({"a": "1"})", invalid("a", "a number")},
        {"number left out", arg::number("a"), "{}", invalid("a", "a number")},
        {"bytes as a text", arg::bytes("a"), R"({"a": "x"})", invalid("a", "an array of bytes")},
        {"byte past 255", arg::bytes("a"), R"({"a": [1, 256]})",
         invalid("a", "an array of bytes (0-255)")},
        {"byte as a fraction", arg::bytes("a"), R"({"a": [1.5]})",
         invalid("a", "an array of bytes (0-255)")},
        {"resource id as a text", arg::resource("a"), R"({"a": "x"})",
         invalid("a", "a resource id (an unsigned 32-bit integer)")},
        {"resource id of a kind", arg::resource_or_null("a", ResourceKind::image), R"({"a": -3})",
         invalid("a", "the id of an image, or null")},
        {"resource of a kind left out", arg::resource_or_null("a", ResourceKind::menu), "{}",
         invalid("a", "the id of a menu, or null")},
        {"resources with a text", arg::resources("a"), R"({"a": [1, "x"]})",
         invalid("a", "a resource id (an unsigned 32-bit integer)")},
        {"resources left out", arg::resources("a"), "{}",
         invalid("a", "a resource id (an unsigned 32-bit integer)")},
        {"point without y", arg::optional_point("a"), R"({"a": {"x": 1}})",
         invalid("a", "{x, y} with numbers (physical pixels)")},
        {"point far away", arg::optional_point("a"), R"({"a": {"x": 2e9, "y": 0}})",
         invalid("a", "{x, y} with numbers (physical pixels)")},
        {"arguments not an object", arg::text("a"), "[1]",
         "test|op takes an object of named arguments"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        const auto args = read(fault.spec, fault.payload);
        // Stops the test at the first case that reads without a fault, as error() below needs a
        // result that failed.
        ASSERT_FALSE(args.has_value());
        EXPECT_EQ(args.error(), fault.error);
    }
}

TEST(ReadArguments, TextsAndFlagsReadAsTheSchemaGivesThem) {
    // The names say what the payload does with each argument: "absent" is left out and "null" is
    // given as null. "on", "flag" and "json" are left out too.
    const std::vector<ArgSpec> schema = {
        arg::text("text"),          arg::optional_text("absent"),
        arg::optional_text("null"), arg::choice("choice", {"x", "y"}),
        arg::texts("texts"),        arg::boolean("on", true),
        arg::boolean("off", false), arg::boolean("flag").optional(),
        arg::json("json"),
    };
    const auto args = read(schema, Json::parse(R"({"text": "t", "null": null, "choice": "y",
                                                  "texts": ["a", "b"], "off": null})"));
    ASSERT_TRUE(args.has_value()) << args.error();
    EXPECT_EQ(args->text("text"), "t");
    // Left out and null both read as no text, but given() and is_null() still tell them apart, for
    // an operation that treats "leave it" and "clear it" differently.
    EXPECT_FALSE(args->given("absent"));
    EXPECT_EQ(args->optional_text("absent"), std::nullopt);
    EXPECT_TRUE(args->given("null"));
    EXPECT_TRUE(args->is_null("null"));
    EXPECT_EQ(args->optional_text("null"), std::nullopt);
    EXPECT_EQ(args->text("choice"), "y");
    EXPECT_EQ(args->texts("texts"), (std::vector<std::string>{"a", "b"}));
    // A defaulted boolean left out or null is its default; an optional one left out is none.
    EXPECT_TRUE(args->boolean("on"));
    // "off" is null in the payload and "on" is missing, so the two defaults cover both ways to
    // fall back.
    EXPECT_FALSE(args->boolean("off"));
    EXPECT_EQ(args->optional_boolean("flag"), std::nullopt);
    // An argument of any JSON is not a fault when it is left out: it reads as null.
    EXPECT_EQ(args->json("json"), Json());
}

TEST(ReadArguments, NumbersAndIdsReadAsTheSchemaGivesThem) {
    const std::vector<ArgSpec> schema = {
        arg::u32("u32"),
        arg::number("number"),
        arg::bytes("bytes"),
        arg::optional_resource("icon"),
        arg::resources("one"),
        arg::resources("many"),
        arg::optional_resources("none"),
        arg::optional_point("at"),
    };
    // Values at the edges: 4294967295 is the highest unsigned 32-bit integer, and 0 and 255 are
    // the ends of a byte. "one" gives a bare id where "many" gives an array.
    const auto args = read(schema, Json::parse(R"({"u32": 4294967295, "number": -2.5,
        "bytes": [0, 255], "icon": null, "one": 7, "many": [1, 2], "none": null,
        "at": {"x": 1.7, "y": -2}})"));
    ASSERT_TRUE(args.has_value()) << args.error();
    EXPECT_EQ(args->u32("u32"), 4294967295u);
    EXPECT_EQ(args->number("number"), -2.5);
    EXPECT_EQ(args->bytes("bytes"), (Bytes{0, 255}));
    EXPECT_TRUE(args->is_null("icon"));
    EXPECT_EQ(args->optional_u32("icon"), std::nullopt);
    // A single id reads as a list of one, so an operation can loop over ids() without asking which
    // form was sent.
    EXPECT_EQ(args->ids("one"), (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(args->ids("many"), (std::vector<std::uint32_t>{1, 2}));
    // Null gives an empty list and not a fault, because this argument is an optional one.
    EXPECT_TRUE(args->ids("none").empty());
    const auto at = args->point("at");
    ASSERT_TRUE(at.has_value());
    // The fraction is dropped, not rounded: 1.7 becomes 1, where rounding would give 2.
    EXPECT_EQ(at->x, 1);
    EXPECT_EQ(at->y, -2);
}

TEST(ReadArguments, TheFirstFaultInTheSchemasOrderIsTheOneReported) {
    const std::vector<ArgSpec> schema = {arg::u32("first"), arg::text("second")};
    // Both arguments are wrong, and the payload has them in the other order. The error names one
    // of them, the first in the schema, so the order of the rows decides what a caller is told.
    const auto args = read(schema, Json::parse(R"({"second": 1, "first": "x"})"));
    ASSERT_FALSE(args.has_value());
    EXPECT_EQ(args.error(), invalid("first", "an unsigned 32-bit integer"));
}

// Reading goes in two steps: read_arguments leaves out what is marked read_later, and
// with_deferred reads it from the same call. An operation can so check its cheap arguments before
// a large one.
TEST(ReadArguments, DeferredArgumentsAreReadOnlyWhenAsked) {
    const std::vector<ArgSpec> schema = {arg::bytes("pixels").read_later(), arg::u32("width")};
    // Made here and not through read(), because the second step needs the call again, with its
    // message still in place.
    BridgeMessage message;
    message.payload = Json::parse(R"({"pixels": "not bytes", "width": 3})");
    const Call call{"test", "op", message, kCaller, Responder()};
    const auto args = read_arguments(call, schema);
    // The pixels are wrong already, yet this succeeds: a deferred argument is not checked in the
    // first step, so success here says nothing about it.
    ASSERT_TRUE(args.has_value()) << args.error();
    EXPECT_EQ(args->u32("width"), 3u);
    // The fault has the same text it would have without the delay; the caller cannot tell when it
    // was found.
    const auto all = args->with_deferred(call);
    ASSERT_FALSE(all.has_value());
    EXPECT_EQ(all.error(), invalid("pixels", "an array of bytes"));
}

TEST(ReadArguments, RawBytesAndMissingPayloads) {
    const std::vector<ArgSpec> schema = {arg::optional_text("a")};
    BridgeMessage message;
    message.payload = Bytes{1, 2};
    const Call call{"test", "op", message, kCaller, Responder()};
    // An operation without arguments, or one that takes raw bytes, is not held up by them.
    EXPECT_TRUE(call_arguments(call, {}, RawPayload::refused).has_value());
    // The schema is not empty this time, so it is the accepted policy alone that lets the bytes
    // through.
    EXPECT_TRUE(call_arguments(call, schema, RawPayload::accepted).has_value());
    // Same call and same schema as the line before; the policy is the one difference, so the
    // refusal comes from it.
    const auto refused = call_arguments(call, schema, RawPayload::refused);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "test|op takes JSON arguments, not raw bytes");
    // A null payload reads as no arguments.
    const auto none = read(schema, Json());
    ASSERT_TRUE(none.has_value()) << none.error();
    EXPECT_FALSE(none->given("a"));
}

// Faults of the caller come back as errors in the Result. A mistake in the operation's own code,
// which no payload can cause, is thrown instead.
TEST(ReadArguments, AnOperationReadingWhatItsSchemaLacksIsAFaultOfItsOwn) {
    const auto args = read(arg::u32("a"), R"({"a": 1})");
    ASSERT_TRUE(args.has_value());
    // "b" is not in the schema. The line after it asks for "a", which is there and was read well,
    // but as another kind than the schema gives.
    EXPECT_THROW((void)args->u32("b"), std::logic_error);
    EXPECT_THROW((void)args->text("a"), std::logic_error);
}

// A group made from a table: arguments are checked before the handler runs, and the
// handler's answer, now or later, is the reply.
struct Counter {
    // Shared by both handlers and changed by each, so it shows whether a handler ran at all.
    int runs = 0;
};

// The handlers take the counter as a parameter and capture nothing, so one table can serve any
// number of counters. Being static, it is built once and outlives every group made from it.
const OperationTable<Counter>& counter_table() {
    static const OperationTable<Counter> table = {
        {.name = "add",
         .args = {arg::u32("by")},
         .answer = [](Counter& counter, const Call&, const Args& args) -> Answer {
             // Adds before it checks the limit, so a call answered with "too many" still counts.
             // The cast keeps the sum in int, which is enough for the small numbers used here.
             counter.runs += static_cast<int>(args.u32("by"));
             if (counter.runs > 10) return std::unexpected("too many");
             return Json(counter.runs);
         }},
        {.name = "later",
         .answer_later =
             [](Counter& counter, Call& call, const Args&) {
                 // Returns nothing: the reply goes through the call's responder, which is why this
                 // handler gets a Call it may change. Here it answers at once, before it returns.
                 ++counter.runs;
                 call.responder.answer(Reply::success(Json("later")));
             }},
    };
    return table;
}

TEST(MakeGroup, RunsTheRowsHandlersOnCheckedArguments) {
    Counter counter;
    OperationGroup group = make_group(counter_table(), counter);
    ASSERT_EQ(group.size(), 2u);
    // Runs one operation of the group and returns its reply. The responder writes to a local
    // variable through a reference, so the answer has to come before the handler returns; a
    // handler that kept the responder for later would write to a variable that is gone.
    const auto call = [&group](std::string_view operation, Json payload) {
        BridgeMessage message;
        message.payload = std::move(payload);
        // Stands until an answer replaces it, so an operation that stays silent shows up as a
        // failure with this text.
        Reply reply = Reply::failure("no answer");
        Call c{"test", operation, message, kCaller,
               Responder([&reply](Reply given) { reply = std::move(given); }, [] {})};
        group.at(std::string(operation))(c);
        return reply;
    };
    const Reply refused = call("add", Json{{"by", "x"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(std::get<Text>(refused.body).value,
              "invalid argument \"by\" for test|add: expected an unsigned 32-bit integer");
    // Still 0: the argument was refused before the handler was called.
    EXPECT_EQ(counter.runs, 0);

    const Reply added = call("add", Json{{"by", 4u}});
    EXPECT_TRUE(added.ok);
    EXPECT_EQ(std::get<Json>(added.body), Json(4));
    // The counter goes from 4 to 11, which is over 10, so the error the handler returns becomes a
    // failed reply with that text.
    const Reply failed = call("add", Json{{"by", 7u}});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(std::get<Text>(failed.body).value, "too many");

    // This row has no arguments, so a payload that is no object of named arguments does not hold
    // it up.
    const Reply later = call("later", Bytes{1});
    EXPECT_TRUE(later.ok);
    EXPECT_EQ(std::get<Json>(later.body), Json("later"));
    // 4 and 7 from the two calls of "add", the failed one included, and 1 from "later".
    EXPECT_EQ(counter.runs, 12);
}

}  // namespace
}  // namespace tallowick::shell::bridge
