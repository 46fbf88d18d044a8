// The runner of every plain C++ test program.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include "tests/testargs.h"

#include <vector>

namespace {
std::vector<std::string_view> g_arguments;
} // namespace

std::string testargs::Value(std::string_view name) {
    for (const std::string_view argument : g_arguments) {
        if (argument.starts_with("--") && argument.substr(2).starts_with(name) &&
            argument.size() > 2 + name.size() && argument[2 + name.size()] == '=')
            return std::string(argument.substr(3 + name.size()));
    }
    return {};
}

int testargs::Cases(int quick) {
    const std::string value = Value("cases");
    return value.empty() ? quick : std::stoi(value);
}

int main(int argc, char** argv) {
    g_arguments.assign(argv, argv + argc);
    doctest::Context context(argc, argv);
    return context.run();
}
