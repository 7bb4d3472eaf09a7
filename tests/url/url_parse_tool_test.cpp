// The url-parse tool: one JSON line out for each line in, failures and malformed lines
// included, with malformed lines also reported on standard error.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "build_paths.h"
#include "temp_paths.h"

namespace {

struct ToolRun {
    int status;
    std::vector<std::string> out_lines;
    std::string err;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

ToolRun run_tool(const std::string& stdin_text, const std::string& args = "") {
    const std::string in = tallowick::test_support::temp_path("url_parse_in.txt"),
                      out = tallowick::test_support::temp_path("url_parse_out.txt"),
                      err = tallowick::test_support::temp_path("url_parse_err.txt");
    std::ofstream(in) << stdin_text;
    const std::string command = std::string("'") + tallowick::build_paths::url_parse_tool + "' " +
                                args + " < '" + in + "' > '" + out + "' 2> '" + err + "'";
    const int raw = std::system(command.c_str());
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, read_file(err)};
    std::istringstream lines(read_file(out));
    for (std::string line; std::getline(lines, line);) run.out_lines.push_back(line);
    for (const std::string& path : {in, out, err}) std::remove(path.c_str());
    return run;
}

TEST(UrlParseTool, AnswersEveryLineInOrder) {
    const ToolRun run = run_tool(
        "[\"https://EXAMPLE.com:443/a/../b?x#y\"]\n"
        "[\"../c\", \"https://h/a/b\"]\n"
        "[\"//other\", null]\n"
        "[\"http://[::1\"]\n"
        "[\"x\", \"not a base\"]\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out_lines.size(), 5u);

    const auto first = nlohmann::json::parse(run.out_lines[0]);
    const std::vector<std::string> keys = {"href",     "origin", "protocol", "username",
                                           "password", "host",   "hostname", "port",
                                           "pathname", "search", "hash"};
    const auto ordered = nlohmann::ordered_json::parse(run.out_lines[0]);
    std::vector<std::string> got_keys;
    for (const auto& item : ordered.items()) got_keys.push_back(item.key());
    EXPECT_EQ(got_keys, keys);
    EXPECT_EQ(first["href"], "https://example.com/b?x#y");
    EXPECT_EQ(first["origin"], "https://example.com");
    EXPECT_EQ(first["port"], "");
    EXPECT_EQ(first["search"], "?x");

    EXPECT_EQ(nlohmann::json::parse(run.out_lines[1])["href"], "https://h/c");
    // A relative input without a base fails; so does any input with a failing base.
    EXPECT_EQ(nlohmann::json::parse(run.out_lines[2]), nlohmann::json({{"failure", true}}));
    EXPECT_EQ(nlohmann::json::parse(run.out_lines[3]), nlohmann::json({{"failure", true}}));
    EXPECT_EQ(nlohmann::json::parse(run.out_lines[4]), nlohmann::json({{"failure", true}}));
}

TEST(UrlParseTool, MalformedLinesAreReportedAndSkipped) {
    const ToolRun run = run_tool(
        "not json\n"
        "[\"https://a/\"]\n"
        "{\"input\": \"https://a/\"}\n"
        "[1]\n"
        "[\"https://a/\", 2]\n"
        "[]\n"
        "\n"
        "[\"https://b/\"]\r\n");
    EXPECT_EQ(run.status, 1);
    // Every line still gets its answer, so answers stay aligned with the input.
    ASSERT_EQ(run.out_lines.size(), 8u);
    EXPECT_EQ(nlohmann::json::parse(run.out_lines[1])["href"], "https://a/");
    EXPECT_EQ(nlohmann::json::parse(run.out_lines[7])["href"], "https://b/");
    for (std::size_t i : {0u, 2u, 3u, 4u, 5u, 6u})
        EXPECT_EQ(nlohmann::json::parse(run.out_lines[i]), nlohmann::json({{"failure", true}}));
    for (const char* reported :
         {"line 1: not valid JSON", "line 3: expected a JSON array", "line 4: the input",
          "line 5: the base", "line 6: expected", "line 7: not valid JSON"})
        EXPECT_NE(run.err.find(reported), std::string::npos) << reported << "\n" << run.err;
    EXPECT_EQ(run.err.find("line 2"), std::string::npos);
    EXPECT_EQ(run.err.find("line 8"), std::string::npos);
}

TEST(UrlParseTool, HelpAndBadArguments) {
    const ToolRun help = run_tool("", "--help");
    EXPECT_EQ(help.status, 0);
    ASSERT_FALSE(help.out_lines.empty());
    EXPECT_EQ(help.out_lines[0].rfind("Usage: url-parse", 0), 0u);

    const ToolRun bad = run_tool("", "--bogus");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("unexpected argument"), std::string::npos);
}

}  // namespace
