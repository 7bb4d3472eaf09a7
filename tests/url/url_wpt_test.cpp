// Every case of the web-platform-tests URL data, one named test per case:
// urltestdata.json (parsing), toascii.json (domain to ASCII, through a URL's host) and
// percent-encoding.json (its UTF-8 rows, through a query and a fragment).

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unicode/uvernum.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "build_paths.h"
#include "test_names.h"
#include "url.h"

namespace {

using nlohmann::json;
using tallowick::url::Url;

// The files hold JavaScript strings, which may contain lone surrogates ("\ud800").
// A URL takes a USVString, in which each lone surrogate is U+FFFD; so is it here,
// since JSON text with a lone surrogate escape is not valid for the JSON reader.
std::string replace_lone_surrogate_escapes(const std::string& text) {
    auto escape_at = [&](std::size_t i) -> int {  // the code unit of "\uXXXX" at i, or -1
        if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
        return std::stoi(text.substr(i + 2, 4), nullptr, 16);
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out.push_back(text[i++]);
            continue;
        }
        const int unit = escape_at(i);
        if (unit < 0) {  // another escape: copy it whole
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF, low = unit >= 0xDC00 && unit <= 0xDFFF;
        const int next = high ? escape_at(i + 6) : -1;
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            out.append(text, i, 12);
            i += 12;
        } else {
            out.append(high || low ? "\\uFFFD" : text.substr(i, 6));
            i += 6;
        }
    }
    return out;
}

json read_wpt(const std::string& name) {
    std::ifstream in(std::string(tallowick::build_paths::wpt_dir) + "/" + name);
    if (!in) throw std::runtime_error("cannot open " + name);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return json::parse(replace_lone_surrogate_escapes(text));
}

// A case of a WPT file and its position there; plain strings in the files are comments.
struct WptCase {
    std::size_t index;
    json data;
};

std::vector<WptCase> load_cases(const std::string& name) {
    std::vector<WptCase> cases;
    const json all = read_wpt(name);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].is_object()) cases.push_back({i, all[i]});
    return cases;
}

// The case's index in its file and its input, e.g. "12_http_example_com_a".
std::string case_name(const testing::TestParamInfo<WptCase>& info) {
    const json& input = info.param.data.value("input", json());
    return tallowick::test_support::test_name(info.param.index,
                                              input.is_string() ? input.get<std::string>() : "");
}

std::string describe(const json& data) { return "case: " + data.dump(); }

// Shown by GoogleTest in place of the raw bytes of a parameter.
[[maybe_unused]] void PrintTo(const WptCase& c, std::ostream* os) { *os << c.data.dump(); }

std::optional<std::string> string_or_null(const json& value) {
    return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
}

// --- urltestdata.json ---

class UrlTestData : public testing::TestWithParam<WptCase> {};

TEST_P(UrlTestData, ParsesAsExpected) {
    const json& data = GetParam().data;
    SCOPED_TRACE(describe(data));
    const std::string input = data.at("input").get<std::string>();
    const auto base_text = string_or_null(data.value("base", json()));

    std::optional<Url> base;
    if (base_text) {
        auto parsed_base = tallowick::url::parse(*base_text);
        ASSERT_TRUE(parsed_base) << "base does not parse: " << parsed_base.error().message;
        base = std::move(*parsed_base);
    }
    const auto url = tallowick::url::parse(input, base ? &*base : nullptr);

    if (data.value("failure", false)) {
        EXPECT_FALSE(url) << "parsed to " << url->href();
        if (!url) {
            EXPECT_FALSE(url.error().message.empty());
        }
        return;
    }
    ASSERT_TRUE(url) << "failed: " << url.error().message;
    EXPECT_EQ(url->href(), data.at("href").get<std::string>());
    EXPECT_EQ(url->protocol(), data.at("protocol").get<std::string>());
    EXPECT_EQ(url->username(), data.at("username").get<std::string>());
    EXPECT_EQ(url->password(), data.at("password").get<std::string>());
    EXPECT_EQ(url->host(), data.at("host").get<std::string>());
    EXPECT_EQ(url->hostname(), data.at("hostname").get<std::string>());
    EXPECT_EQ(url->port(), data.at("port").get<std::string>());
    EXPECT_EQ(url->pathname(), data.at("pathname").get<std::string>());
    EXPECT_EQ(url->search(), data.at("search").get<std::string>());
    EXPECT_EQ(url->hash(), data.at("hash").get<std::string>());
    if (data.contains("origin")) {
        EXPECT_EQ(url->origin(), data.at("origin").get<std::string>());
    }

    // Serialising is idempotent: the href parses back to itself.
    const auto reparsed = tallowick::url::parse(url->href());
    ASSERT_TRUE(reparsed) << "href does not parse again: " << reparsed.error().message;
    EXPECT_EQ(reparsed->href(), url->href());
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData, testing::ValuesIn(load_cases("urltestdata.json")),
                         case_name);

// --- toascii.json and IdnaTestV2.json: the host of "https://" + input + "/x" ---

// Checks one domain-to-ASCII case through a URL, as the files intend: the host of
// "https://" + input + "/x", and the host and hostname setters, which leave the host
// alone when the input fails.
void check_domain_to_ascii(const json& data) {
    SCOPED_TRACE(describe(data));
    const std::string input = data.at("input").get<std::string>();
    const auto output = string_or_null(data.at("output"));

    const auto url = tallowick::url::parse("https://" + input + "/x");
    if (!output) {
        EXPECT_FALSE(url) << "parsed to " << url->href();
    } else {
        ASSERT_TRUE(url) << "failed: " << url.error().message;
        EXPECT_EQ(url->host(), *output);
        EXPECT_EQ(url->hostname(), *output);
        EXPECT_EQ(url->pathname(), "/x");
        EXPECT_EQ(url->href(), "https://" + *output + "/x");
    }
    for (auto setter : {&Url::set_host, &Url::set_hostname}) {
        auto target = tallowick::url::parse("https://x/x");
        ASSERT_TRUE(target);
        ((*target).*setter)(input);
        EXPECT_EQ(target->host(), output.value_or("x"));
    }
}

class ToAsciiData : public testing::TestWithParam<WptCase> {};

TEST_P(ToAsciiData, ConvertsThroughUrlHost) { check_domain_to_ascii(GetParam().data); }

INSTANTIATE_TEST_SUITE_P(Wpt, ToAsciiData, testing::ValuesIn(load_cases("toascii.json")),
                         case_name);

// The empty input cannot be a URL's host, so those rows are not cases here.
std::vector<WptCase> load_idna_cases() {
    std::vector<WptCase> cases = load_cases("IdnaTestV2.json");
    std::erase_if(cases, [](const WptCase& c) { return c.data.at("input") == ""; });
    return cases;
}

class IdnaTestV2Data : public testing::TestWithParam<WptCase> {};

// True when the text holds a code point that the ICU we link does not know: its UTS #46
// tables cannot map it, so it is disallowed here although newer tables allow it.
bool has_code_point_unknown_to_icu(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        UChar32 cp;
        U8_NEXT(utf8.data(), i, utf8.size(), cp);
        if (cp >= 0 && !u_isdefined(cp)) return true;
    }
    return false;
}

TEST_P(IdnaTestV2Data, ConvertsThroughUrlHost) {
    const json& data = GetParam().data;
    if (!data.at("output").is_null() && has_code_point_unknown_to_icu(data.at("input")))
        GTEST_SKIP() << "valid only under Unicode data newer than ICU " U_ICU_VERSION " has";
    check_domain_to_ascii(data);
}

INSTANTIATE_TEST_SUITE_P(Wpt, IdnaTestV2Data, testing::ValuesIn(load_idna_cases()), case_name);

// --- percent-encoding.json: UTF-8 output in a query and a fragment ---

class PercentEncodingData : public testing::TestWithParam<WptCase> {};

TEST_P(PercentEncodingData, EncodesQueryAndFragmentAsUtf8) {
    const json& data = GetParam().data;
    SCOPED_TRACE(describe(data));
    const std::string input = data.at("input").get<std::string>();
    const std::string output = data.at("output").at("utf-8").get<std::string>();

    const auto url = tallowick::url::parse("https://doesnotmatter.invalid/?" + input + "#" + input);
    ASSERT_TRUE(url) << url.error().message;
    EXPECT_EQ(url->search(), "?" + output);
    EXPECT_EQ(url->hash(), "#" + output);
}

INSTANTIATE_TEST_SUITE_P(Wpt, PercentEncodingData,
                         testing::ValuesIn(load_cases("percent-encoding.json")), case_name);

}  // namespace
