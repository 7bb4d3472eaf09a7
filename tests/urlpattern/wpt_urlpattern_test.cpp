// Runs every case of web-platform-tests' urlpatterntestdata.json the way its harness
// (urlpattern/resources/urlpatterntests.js) does: construction, the component pattern
// strings, test() and exec().

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "build_paths.h"
#include "test_names.h"
#include "url_pattern.h"

namespace tallowick::url {
namespace {

using nlohmann::json;

// Cases that cannot pass, with the reason. Each still runs: a listed case that starts
// passing fails, so the list stays true.
const std::map<std::size_t, std::string_view> known_failures = {};

// The names serve three ways: as keys of the JSON entries, as the names component_pattern() and
// component_result() compare against, and as the label in a failure message. A spelling that
// differs from those would fall through to the hash branch of both functions.
const char* const components[] = {"protocol", "username", "password", "hostname",
                                  "port",     "pathname", "search",   "hash"};

// JSON text may escape lone UTF-16 surrogates ("\uD83D \uDEB2"), which a JavaScript
// harness turns into U+FFFD when it converts the string to a USVString. The JSON
// reader rejects them, so do that conversion on the text first.
std::string replace_lone_surrogate_escapes(const std::string& text) {
    auto surrogate_at = [&](std::size_t i, bool lead) {
        if (i + 6 > text.size() || text[i] != '\\' || (text[i + 1] != 'u' && text[i + 1] != 'U'))
            return false;
        const std::string hex = text.substr(i + 2, 4);
        const unsigned long value = std::strtoul(hex.c_str(), nullptr, 16);
        return lead ? (value >= 0xD800 && value <= 0xDBFF) : (value >= 0xDC00 && value <= 0xDFFF);
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An escaped backslash is copied as a unit. Otherwise its second half, followed by a
        // literal "uD83D", would be taken for the start of a surrogate escape and the string's
        // content would change.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            out.append(text, i, 2);
            i += 2;
        } else if (surrogate_at(i, true) && surrogate_at(i + 6, false)) {
            out.append(text, i, 12);
            i += 12;
        } else if (surrogate_at(i, true) || surrogate_at(i, false)) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// A case points into the parsed file: GoogleTest copies a parameter several times per
// test it registers, and each registration happens in every one of the program's runs.
struct WptCase {
    std::size_t index = 0;
    const json* entry = nullptr;
};

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const WptCase& c, std::ostream* os) { *os << c.entry->dump(); }

// Parsing runs with exceptions off, so a file that is absent or malformed gives a discarded value
// instead of throwing while tests are still being registered. load_cases() turns that value into
// an empty list.
json load_data() {
    std::ifstream file(std::string(tallowick::build_paths::wpt_dir) + "/urlpatterntestdata.json");
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(replace_lone_surrogate_escapes(text.str()), nullptr, false);
}

std::vector<WptCase> load_cases() {
    // Static because each WptCase keeps a pointer into this document. It must outlive the returned
    // vector and may not be modified after the pointers are taken.
    static const json data = load_data();
    std::vector<WptCase> cases;
    if (!data.is_array()) return cases;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Entries that are not objects are skipped but still counted, so index is the position in
        // the file and not in the returned vector. The keys of known_failures and the test names
        // both rely on that.
        if (data[i].is_object()) cases.push_back({i, &data[i]});
    }
    return cases;
}

// The list is built on the first call, whoever makes it, so the suite's registration and the Loads
// test share one copy and the data is parsed once.
const std::vector<WptCase>& all_cases() {
    static const std::vector<WptCase> cases = load_cases();
    return cases;
}

// An unreadable data file leaves no parameterised cases to run, and so none to fail. This test
// always exists and turns that situation, or a heavily shortened file, into a failure.
TEST(WptUrlPatternData, Loads) { EXPECT_GT(all_cases().size(), 300u); }

UrlPatternInit init_from_json(const json& object) {
    UrlPatternInit init;
    // A missing key leaves the member without a value, while a key holding "" sets it to an empty
    // string; the two are different inputs to a pattern. The contains() test is also required
    // because operator[] on a const json may not be used with an absent key.
    auto field = [&](const char* key, std::optional<std::string>& target) {
        if (object.contains(key)) target = object[key].get<std::string>();
    };
    field("protocol", init.protocol);
    field("username", init.username);
    field("password", init.password);
    field("hostname", init.hostname);
    field("port", init.port);
    field("pathname", init.pathname);
    field("search", init.search);
    field("hash", init.hash);
    field("baseURL", init.base_url);
    return init;
}

UrlPatternInput input_from_json(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    return init_from_json(value);
}

// new URLPattern(...args), with the harness's WebIDL overload choice: a second string
// argument is the base URL, a second object the options; with three arguments the
// third must be the options object.
std::expected<UrlPattern, ParseError> construct(const json& args) {
    // A call without arguments is given an empty init and no base URL, since args[0] below needs
    // at least one element.
    if (args.empty())
        return UrlPattern::create_from_input(UrlPatternInit{}, std::nullopt, IgnoreCase::no);
    std::optional<std::string> base_url;
    const json* options = nullptr;
    if (args.size() == 2) {
        if (args[1].is_string())
            base_url = args[1].get<std::string>();
        else
            options = &args[1];
    } else if (args.size() == 3) {
        // A base URL that is not a string is replaced by the text JavaScript produces when it
        // converts a plain object to a string.
        base_url = args[1].is_string() ? args[1].get<std::string>() : "[object Object]";
        // A wrong third argument is reported as an ordinary construction error, so a case that
        // expects "error" is satisfied by it just as by a pattern that does not parse.
        if (!args[2].is_object())
            return std::unexpected(ParseError{"options must be a dictionary"});
        options = &args[2];
    }
    const IgnoreCase ignore_case =
        options && options->value("ignoreCase", false) ? IgnoreCase::yes : IgnoreCase::no;
    // The view passed as base URL refers to the local base_url string, which therefore has to stay
    // alive until this call returns.
    return UrlPattern::create_from_input(
        input_from_json(args[0]),
        base_url ? std::optional<std::string_view>(*base_url) : std::nullopt, ignore_case);
}

std::string_view component_pattern(const UrlPattern& pattern, std::string_view name) {
    if (name == "protocol") return pattern.protocol();
    if (name == "username") return pattern.username();
    if (name == "password") return pattern.password();
    if (name == "hostname") return pattern.hostname();
    if (name == "port") return pattern.port();
    if (name == "pathname") return pattern.pathname();
    if (name == "search") return pattern.search();
    // Reached for "hash", the one name in components that is not tested above; an unknown name
    // would end up here as well.
    return pattern.hash();
}

const UrlPatternComponentResult& component_result(const UrlPatternResult& result,
                                                  std::string_view name) {
    if (name == "protocol") return result.protocol;
    if (name == "username") return result.username;
    if (name == "password") return result.password;
    if (name == "hostname") return result.hostname;
    if (name == "port") return result.port;
    if (name == "pathname") return result.pathname;
    if (name == "search") return result.search;
    return result.hash;
}

// Gives a component of the parsed base URL for use as an expected pattern. Username and password
// have no branch because default_expected_pattern() never takes those two from the base.
std::string base_url_component(const Url& base, std::string_view name) {
    if (name == "protocol") return std::string(base.scheme());
    if (name == "hostname") return std::string(base.hostname());
    if (name == "port") return std::string(base.port());
    if (name == "pathname") return std::string(base.pathname());
    if (name == "search") return std::string(base.query());
    if (name == "hash") return std::string(base.fragment());
    return "";
}

// An entry without the list counts as having an empty one, so callers need not test for the key
// themselves.
bool in_list(const json& entry, const char* list, std::string_view component) {
    if (!entry.contains(list)) return false;
    for (const json& item : entry[list]) {
        if (item == component) return true;
    }
    return false;
}

// The pattern string the harness expects for a component it was not told.
std::string default_expected_pattern(const json& entry, std::string_view component) {
    const json& pattern = entry["pattern"];
    std::optional<Url> base;
    if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains("baseURL")) {
        // A base URL that does not parse leaves base unset, and the components that would have
        // come from it are then expected to be "*".
        if (auto parsed = parse(pattern[0]["baseURL"].get<std::string>())) base = *parsed;
    } else if (pattern.size() > 1 && pattern[1].is_string()) {
        if (auto parsed = parse(pattern[1].get<std::string>())) base = *parsed;
    }
    // For each component, the ones that come before it in a URL. When the init names one of these,
    // the later component is no longer inherited from the base URL but becomes a wildcard.
    // Username and password have empty lists and are kept from the base further down.
    static const std::map<std::string_view, std::vector<std::string_view>> earlier_components = {
        {"protocol", {}},
        {"hostname", {"protocol"}},
        {"port", {"protocol", "hostname"}},
        {"username", {}},
        {"password", {}},
        {"pathname", {"protocol", "hostname", "port"}},
        {"search", {"protocol", "hostname", "port", "pathname"}},
        {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
    };
    if (in_list(entry, "exactly_empty_components", component)) return "";
    const std::string key(component);
    // An empty value does not settle the matter: it falls through to the rules below, so the
    // result may still be "*" or the base URL's part.
    if (!pattern.empty() && pattern[0].is_object() && pattern[0].contains(key) &&
        !pattern[0][key].get<std::string>().empty())
        return pattern[0][key].get<std::string>();
    if (!pattern.empty() && pattern[0].is_object()) {
        for (std::string_view earlier : earlier_components.at(component)) {
            if (pattern[0].contains(std::string(earlier))) return "*";
        }
    }
    if (base && component != "username" && component != "password")
        return base_url_component(*base, component);
    return "*";
}

// Collects every mismatch of one case, so that known failures can be recognised.
class CaseChecker {
public:
    // Keeps a reference to the entry and gathers failures in a member, so the entry must outlive
    // the checker and each checker is meant for one run().
    explicit CaseChecker(const json& entry) : entry_(entry) {}

    std::vector<std::string> run();

private:
    void expect(bool condition, std::string what) {
        if (!condition) failures_.push_back(std::move(what));
    }
    void check_components(const UrlPattern& pattern);
    void check_match(const UrlPattern& pattern);
    void check_inputs(const UrlPatternResult& result, const json& expected_inputs);

    const json& entry_;
    std::vector<std::string> failures_;
};

std::vector<std::string> CaseChecker::run() {
    auto pattern = construct(entry_["pattern"]);
    // A case that expects construction to fail ends here whatever the outcome, since there is no
    // pattern to compare or match with.
    if (entry_.contains("expected_obj") && entry_["expected_obj"] == "error") {
        expect(!pattern.has_value(), "construction should fail");
        return failures_;
    }
    if (!pattern) {
        failures_.push_back("construction failed: " + pattern.error().message);
        return failures_;
    }
    check_components(*pattern);
    check_match(*pattern);
    return failures_;
}

void CaseChecker::check_components(const UrlPattern& pattern) {
    // Without an expected_obj this is an empty object, so each component's expectation comes from
    // default_expected_pattern().
    const json expected_obj = entry_.value("expected_obj", json::object());
    for (const char* component : components) {
        const std::string expected = expected_obj.contains(component)
                                         ? expected_obj[component].get<std::string>()
                                         : default_expected_pattern(entry_, component);
        const std::string actual(component_pattern(pattern, component));
        expect(actual == expected, std::string("pattern ") + component + ": got \"" + actual +
                                       "\", want \"" + expected + "\"");
    }
}

void CaseChecker::check_match(const UrlPattern& pattern) {
    // Cases without inputs test construction and pattern strings only.
    if (!entry_.contains("inputs")) return;
    const json& inputs = entry_["inputs"];
    const UrlPatternInput input =
        inputs.empty() ? UrlPatternInput(UrlPatternInit{}) : input_from_json(inputs[0]);
    std::optional<std::string> base_url;
    if (inputs.size() > 1) base_url = inputs[1].get<std::string>();
    // A view of base_url above, used by both calls below; the string must not change or go away
    // before them.
    const std::optional<std::string_view> base =
        base_url ? std::optional<std::string_view>(*base_url) : std::nullopt;
    const json& expected_match = entry_["expected_match"];
    const auto tested = pattern.test(input, base);
    const auto executed = pattern.exec(input, base);
    // The calls have to report an error, not merely find no match. An error for which gave_up() is
    // true does not count as the expected one, so such a result cannot pass for a correct
    // rejection.
    if (expected_match == "error") {
        expect(!tested.has_value() && !tested.error().gave_up(), "test() should fail");
        expect(!executed.has_value() && !executed.error().gave_up(), "exec() should fail");
        return;
    }
    // Both results are dereferenced below, which is allowed only when neither holds an error. The
    // message is taken from test() when that failed, otherwise from exec().
    if (!tested || !executed) {
        failures_.push_back("test()/exec() failed unexpectedly: " +
                            (tested ? executed.error() : tested.error()).message());
        return;
    }
    // A null expected_match means "no match", so test() must be true exactly when the value is not
    // null. exec() is then checked against the same expectation, which also keeps the two methods
    // in agreement.
    expect(*tested == !expected_match.is_null(), "test() result");
    if (expected_match.is_null()) {
        expect(!executed->has_value(), "exec() should not match");
        return;
    }
    if (!executed->has_value()) {
        failures_.push_back("exec() should match");
        return;
    }
    // The first dereference unwraps the expected, the second the optional match; both were checked
    // above.
    const UrlPatternResult& result = **executed;
    check_inputs(result, expected_match.contains("inputs") ? expected_match["inputs"] : inputs);
    for (const char* component : components) {
        json expected_obj;
        if (expected_match.contains(component)) {
            expected_obj = expected_match[component];
        } else {
            // A component the case leaves out is expected to have matched an empty string. A "*"
            // pattern records that as group "0" with value "", whereas an exactly empty pattern
            // has no wildcard and therefore no groups.
            expected_obj = {{"input", ""}, {"groups", json::object()}};
            if (!in_list(entry_, "exactly_empty_components", component))
                expected_obj["groups"]["0"] = "";
        }
        const UrlPatternComponentResult& actual = component_result(result, component);
        expect(actual.input == expected_obj["input"].get<std::string>(),
               std::string("exec() ") + component + ".input: got \"" + actual.input + "\"");
        // Both sides are put into sorted maps so that the order in which groups are reported does
        // not matter.
        std::map<std::string, std::optional<std::string>> actual_groups(actual.groups.begin(),
                                                                        actual.groups.end());
        std::map<std::string, std::optional<std::string>> expected_groups;
        for (const auto& [name, value] : expected_obj["groups"].items()) {
            // JSON null stands for a group that took no part in the match, undefined in
            // JavaScript. It is kept apart from a group that matched the empty string.
            expected_groups[name] = value.is_null()
                                        ? std::nullopt
                                        : std::optional<std::string>(value.get<std::string>());
        }
        std::string got;
        for (const auto& [name, value] : actual_groups)
            got += name + "=" + value.value_or("<undefined>") + " ";
        expect(actual_groups == expected_groups,
               std::string("exec() ") + component + ".groups: got {" + got + "}");
    }
}

void CaseChecker::check_inputs(const UrlPatternResult& result, const json& expected_inputs) {
    // Returns early on a length mismatch, because the loop indexes both lists with the same i.
    if (result.inputs.size() != expected_inputs.size()) {
        failures_.push_back("exec() inputs.length");
        return;
    }
    for (std::size_t i = 0; i < result.inputs.size(); ++i) {
        if (const auto* string = std::get_if<std::string>(&result.inputs[i])) {
            // The is_string() test comes first so that an expected object gives a recorded
            // mismatch, where get() would throw.
            expect(
                expected_inputs[i].is_string() && *string == expected_inputs[i].get<std::string>(),
                "exec() inputs[" + std::to_string(i) + "]");
            continue;
        }
        const UrlPatternInit& actual = std::get<UrlPatternInit>(result.inputs[i]);
        const UrlPatternInit expected =
            expected_inputs[i].is_object() ? init_from_json(expected_inputs[i]) : UrlPatternInit{};
        // The members are optionals, so an absent component and an empty one count as different.
        const bool same =
            actual.protocol == expected.protocol && actual.username == expected.username &&
            actual.password == expected.password && actual.hostname == expected.hostname &&
            actual.port == expected.port && actual.pathname == expected.pathname &&
            actual.search == expected.search && actual.hash == expected.hash;
        expect(same, "exec() inputs[" + std::to_string(i) + "] components");
    }
}

class WptUrlPattern : public testing::TestWithParam<WptCase> {};

TEST_P(WptUrlPattern, MatchesExpectations) {
    const WptCase& wpt_case = GetParam();
    // Prints the whole JSON entry along with any failure of this test, as the messages themselves
    // name only the component.
    SCOPED_TRACE(wpt_case.entry->dump());
    const std::vector<std::string> failures = CaseChecker(*wpt_case.entry).run();
    const auto known = known_failures.find(wpt_case.index);
    if (known != known_failures.end()) {
        // FAIL() returns from the test, so the skip below is reached only by a listed case that
        // still has mismatches.
        if (failures.empty()) FAIL() << "listed as a known failure but passes: update the list";
        GTEST_SKIP() << "known failure: " << known->second;
    }
    // Non-fatal, so one run shows each mismatch of the case.
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

// The case's index in the file and its pattern, e.g. "12_pathname_foo_bar".
INSTANTIATE_TEST_SUITE_P(Data, WptUrlPattern, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<WptCase>& info) {
                             // GoogleTest needs unique names within a suite. Several entries may
                             // share a pattern, and the index is what tells them apart. An entry
                             // without a pattern is named from "null".
                             return tallowick::test_support::test_name(
                                 info.param.index,
                                 info.param.entry->value("pattern", json()).dump());
                         });

}  // namespace
}  // namespace tallowick::url
