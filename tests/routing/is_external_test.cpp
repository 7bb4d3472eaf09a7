// The outside-site classifier, on addresses as our URL parser gives them.

#include "is_external.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "outside_hosts.h"
#include "trading_origin.h"
#include "url.h"

namespace tallowick {
namespace {

// The shipped trading host, whatever origin this test build was configured with.
constexpr std::string_view kShippedTradingHost = "trade.tallowick.com";

url::Url parsed(std::string_view text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << "does not parse: " << text;
    return parsed.has_value() ? *std::move(parsed) : url::Url{};
}

struct ClassifierCase {
    const char* name;
    const char* address;
    bool outside;
};

void PrintTo(const ClassifierCase& row, std::ostream* out) { *out << row.address; }

class IsExternal : public testing::TestWithParam<ClassifierCase> {};

TEST_P(IsExternal, ClassifiesTheParsedHost) {
    const ClassifierCase& row = GetParam();
    const url::Url address = parsed(row.address);
    EXPECT_EQ(is_external(address, kShippedTradingHost), row.outside)
        << row.address << " (host \"" << address.hostname() << "\")";
}

constexpr ClassifierCase kClassifierCases[] = {
    // No host at all, or the empty host of a file URL.
    {"AboutBlank", "about:blank", false},
    {"DataUrl", "data:text/html,<a href=https://x.com>x</a>", false},
    {"BlobUrl", "blob:https://x.com/0b6f6a9e-6e0a-4d4b-9a57-3f4d8f8c2e11", false},
    {"Mailto", "mailto:support@tallowick.com", false},
    {"JavascriptUrl", "javascript:location='https://x.com/'", false},
    {"FileWithoutHost", "file:///home/user/x.com/index.html", false},
    {"FileLocalhostIsEmptyHost", "file://localhost/etc/hosts", false},
    // A file URL that does name a host is classified by that host like any other.
    {"FileWithOutsideHost", "file://x.com/share/doc.html", true},

    // The trading host stays under every scheme, port, path and spelling.
    {"TradingOrigin", "https://trade.tallowick.com", false},
    {"TradingHostWithPath", "https://trade.tallowick.com/markets/BTC-USD?tab=book#top", false},
    {"TradingHostHttpPort", "http://trade.tallowick.com:8080/", false},
    {"TradingHostWebSocket", "wss://trade.tallowick.com/ws", false},
    {"TradingHostFtp", "ftp://trade.tallowick.com/", false},
    {"TradingHostUserinfo", "https://me:secret@trade.tallowick.com:443/", false},
    {"TradingHostUpperCase", "https://TRADE.Tallowick.COM/", false},
    {"TradingHostNonSpecialScheme", "tallowick://trade.tallowick.com/path", false},
    // Non-special schemes keep the case as written: not byte-equal to the trading host,
    // so it is a name under the apex entry.
    {"TradingHostUpperCaseNonSpecial", "tallowick://TRADE.tallowick.com/", true},
    {"TradingHostTrailingDot", "https://trade.tallowick.com./", false},

    // The apex above it and every other sub-domain of the apex are outside.
    {"Apex", "https://tallowick.com/", true},
    {"ApexWww", "https://www.tallowick.com/about", true},
    {"ApexOtherSubdomain", "https://status.tallowick.com/", true},
    {"ApexLookAlikeSubdomain", "https://xtrade.tallowick.com/", true},
    {"SubdomainOfTradingHost", "https://beta.trade.tallowick.com/", true},
    {"DeepSubdomainOfTradingHost", "https://a.b.trade.tallowick.com/", true},

    // Every entry, with the parts of an address that do not matter.
    {"ExchangeDocs", "https://brindlexdex.gitbook.io/brindlex/trading/fees", true},
    {"BridgeDocs", "https://docs.spanlinks.xyz/", true},
    {"WalletDocs", "https://docs.pursa.io/guides?lang=en", true},
    {"SocialNetwork", "https://x.com/tallowick", true},
    {"SocialNetworkFormer", "https://twitter.com/tallowick", true},
    {"AppStore", "https://apps.apple.com/app/id123", true},
    {"PlayStore", "https://play.google.com/store/apps/details?id=com.tallowick", true},
    {"L2Explorer", "https://arbiscan.io/tx/0xabc", true},
    {"ExchangeExplorer", "https://explorer.brindlexdex.com/address/0x1", true},
    {"OutsideWithPort", "https://x.com:8443/home", true},
    {"OutsideWithUserinfo", "https://user:pass@docs.pursa.io/", true},
    {"OutsideWithQueryAndFragment", "https://arbiscan.io/?a=1&b=2#section", true},
    {"OutsideHttp", "http://twitter.com/", true},
    {"OutsideWs", "ws://x.com/stream", true},
    {"OutsideFtp", "ftp://apps.apple.com/pub", true},
    {"OutsideNonSpecialLowerCase", "tallowick://x.com/", true},
    {"OutsideSubdomain", "https://mobile.twitter.com/", true},
    {"OutsideDeepSubdomain", "https://a.b.c.d.play.google.com/", true},
    {"OutsidePercentEncodedDot", "https://x%2Ecom/", true},

    // Names that only end in the same letters, or contain an entry elsewhere.
    {"LookAlikeSuffix", "https://abcx.com/", false},
    {"LookAlikeHyphen", "https://my-x.com/", false},
    {"LookAlikeApex", "https://nottallowick.com/", false},
    {"LookAlikeExplorer", "https://fakearbiscan.io/", false},
    {"EntryAsPrefix", "https://x.com.example.net/", false},
    {"EntryInPath", "https://example.net/x.com", false},
    {"EntryInUserinfo", "https://x.com@example.net/", false},
    {"ParentOfEntry", "https://gitbook.io/", false},
    {"SiblingOfEntry", "https://api.pursa.io/", false},
    {"UnrelatedSite", "https://example.org/", false},

    // Case: folded by the parser for special schemes only.
    {"UpperCaseHttps", "https://X.COM/", true},
    {"MixedCaseSubdomainHttps", "https://WWW.Twitter.Com/", true},
    {"UpperCaseWss", "wss://Arbiscan.IO/", true},
    {"UpperCaseNonSpecial", "tallowick://X.COM/", false},
    {"MixedCaseNonSpecial", "tallowick://Docs.Pursa.io/", false},

    // A fully qualified name keeps its trailing dot and so matches nothing.
    {"TrailingDot", "https://x.com./", false},
    {"TrailingDotSubdomain", "https://www.twitter.com./", false},

    // Internationalised names are compared in their Punycode form.
    {"FullwidthLettersMapToEntry", "https://\xEF\xBD\x98.\xEF\xBD\x83\xEF\xBD\x8F\xEF\xBD\x8D/",
     true},                                                                     // "ｘ.ｃｏｍ"
    {"InternationalisedLabelUnderEntry", "https://\xE4\xBE\x8B.x.com/", true},  // "例.x.com"
    {"InternationalisedLookAlike", "https://\xE1\xBA\x8B.com/", false},         // "ẋ.com"
    {"PunycodeLookAlike", "https://xn--tallowck-h2a.com/", false},
    {"InternationalisedNonSpecial", "tallowick://\xEF\xBD\x98.com/", false},  // stays encoded

    // Addresses rather than names.
    {"Ipv4", "https://127.0.0.1/", false},
    {"Ipv4OtherNotation", "http://0x7f.1/", false},
    {"Ipv6", "https://[::1]/", false},
    {"Ipv6WithPort", "http://[2001:db8::1]:8080/", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, IsExternal, testing::ValuesIn(kClassifierCases),
                         [](const testing::TestParamInfo<ClassifierCase>& info) {
                             return std::string(info.param.name);
                         });

// The parser must serialise each entry to itself, or the entry could never match a
// host the parser produced.
TEST(OutsideHostsList, EntriesAreInTheParsersNormalForm) {
    for (const std::string_view entry : OutsideHosts) {
        const url::Url address = parsed("https://" + std::string(entry) + "/");
        EXPECT_EQ(address.hostname(), entry);
        EXPECT_EQ(address.host_kind(), url::HostKind::domain) << entry;
    }
}

TEST(OutsideHostsList, EveryEntryIsOutsideAndSoIsItsSubdomain) {
    for (const std::string_view entry : OutsideHosts) {
        EXPECT_TRUE(is_external(parsed("https://" + std::string(entry) + "/"), kShippedTradingHost))
            << entry;
        EXPECT_TRUE(
            is_external(parsed("https://sub." + std::string(entry) + "/"), kShippedTradingHost))
            << entry;
    }
}

// Without an explicit trading host, the classifier uses this build's.
TEST(IsExternalBuildSettings, TradingOriginOfThisBuildStays) {
    EXPECT_FALSE(is_external(parsed(TradingOrigin)));
    EXPECT_FALSE(is_external(parsed(TradingOriginWithSlash)));
    EXPECT_TRUE(is_external(parsed("https://x.com/")));
    EXPECT_FALSE(is_external(parsed("https://example.org/")));
}

// Only the given trading host is excepted: the shipped one is under the apex entry
// when the build trades elsewhere.
TEST(IsExternalTradingHost, ExceptsOnlyTheGivenHost) {
    const url::Url shipped = parsed("https://trade.tallowick.com/");
    EXPECT_FALSE(is_external(shipped, "trade.tallowick.com"));
    EXPECT_TRUE(is_external(shipped, "localhost"));
    EXPECT_FALSE(is_external(parsed("https://localhost:8443/"), "localhost"));
    // A trading host that is itself an entry is still excepted, its sub-domains not.
    EXPECT_FALSE(is_external(parsed("https://x.com/"), "x.com"));
    EXPECT_TRUE(is_external(parsed("https://www.x.com/"), "x.com"));
}

}  // namespace
}  // namespace tallowick
