// url-parse: parses URLs read from standard input with the WHATWG URL parser.
//
// Usage: url-parse [--help]
//
// Each line of standard input is a JSON array ["input"] or ["input", "base"] (a null
// base means no base). For each line the tool prints one line to standard output:
//   - a JSON object with the URL API's getters, in this order: href, origin, protocol,
//     username, password, host, hostname, port, pathname, search, hash;
//   - {"failure": true} when the input (or the base) does not parse.
// A line that is not such an array (bad JSON, wrong element types, an empty line)
// also prints {"failure": true}, so that output line N always answers input line N,
// and a message naming the line goes to standard error. Exit status: 0 when every
// line was well-formed, 1 when at least one was not, 2 for a bad command line.

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "url.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: url-parse [--help]\n"
    "Reads lines of JSON arrays [\"input\"] or [\"input\", \"base\"] from standard input and\n"
    "prints one JSON line per input line: the URL's href, origin, protocol, username,\n"
    "password, host, hostname, port, pathname, search and hash, or {\"failure\": true}\n"
    "when it does not parse. A malformed line also prints {\"failure\": true}, and an\n"
    "error naming the line on standard error; the exit status is then 1.\n";

struct Request {
    std::string input;
    std::optional<std::string> base;
};

// Reads one line as a request, or explains why it is not one.
std::optional<Request> read_request(const std::string& line, std::string& error) {
    const auto json = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!json.is_array() || json.empty() || json.size() > 2) {
        error = "expected a JSON array of one or two elements";
        return std::nullopt;
    }
    if (!json[0].is_string()) {
        error = "the input (first element) must be a string";
        return std::nullopt;
    }
    Request request{json[0].get<std::string>(), std::nullopt};
    if (json.size() == 2) {
        if (json[1].is_string())
            request.base = json[1].get<std::string>();
        else if (!json[1].is_null()) {
            error = "the base (second element) must be a string or null";
            return std::nullopt;
        }
    }
    return request;
}

std::string answer(const Request& request) {
    static const std::string failure = R"({"failure":true})";
    std::optional<tallowick::url::Url> base;
    if (request.base) {
        auto parsed_base = tallowick::url::parse(*request.base);
        if (!parsed_base) return failure;
        base = std::move(*parsed_base);
    }
    const auto url = tallowick::url::parse(request.input, base ? &*base : nullptr);
    if (!url) return failure;
    nlohmann::ordered_json out;
    out["href"] = url->href();
    out["origin"] = url->origin();
    out["protocol"] = url->protocol();
    out["username"] = url->username();
    out["password"] = url->password();
    out["host"] = url->host();
    out["hostname"] = url->hostname();
    out["port"] = url->port();
    out["pathname"] = url->pathname();
    out["search"] = url->search();
    out["hash"] = url->hash();
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (argc != 1) {
        std::cerr << "url-parse: unexpected argument\n" << kUsage;
        return 2;
    }
    std::ios::sync_with_stdio(false);
    bool all_well_formed = true;
    std::string line, error;
    for (std::size_t number = 1; std::getline(std::cin, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto request = read_request(line, error);
        if (!request) {
            std::cerr << "url-parse: line " << number << ": " << error << '\n';
            all_well_formed = false;
            std::cout << R"({"failure":true})" << '\n';
            continue;
        }
        std::cout << answer(*request) << '\n';
    }
    std::cout.flush();
    return all_well_formed ? 0 : 1;
}
