/*
 * Turns the command line into options and hands them to run; help goes to stdout with code 0, a
 * bad command line to stderr with code 2, both before an engine is made.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    sk::app::Options options;
    std::string error;
    switch (sk::app::parse_args(args, options, error)) {
        case sk::app::ParseStatus::Help:
            std::fputs(sk::app::usage().c_str(), stdout);
            return 0;
        case sk::app::ParseStatus::Error:
            std::fprintf(stderr, "sunny-kitchen: %s\n%s", error.c_str(), sk::app::usage().c_str());
            return 2;
        case sk::app::ParseStatus::Ok:
            break;
    }
    if (options.headless) sk::app::use_dummy_drivers();
    return sk::app::run(options);
}
