// The program that the Process tests start. Its arguments say what it does,
// in order:
//   out TEXT   TEXT as a line on the standard output
//   err TEXT   TEXT as a line on the standard error
//   env NAME   "NAME=value" on the standard output, or "NAME unset"
//   cwd        its working directory on the standard output
//   exit N     ends with status N
//   parent     starts another of itself that sleeps, and prints its id
//   sleep      sleeps ten minutes: the test ends it long before
#include "platform/Process.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using vantrel::Process;

int main(int argc, char** argv)
{
    std::unique_ptr<Process> child;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (word == "out" || word == "err") {
            std::fprintf(word == "out" ? stdout : stderr, "%s\n", next);
            // In the order written, should both go into one pipe.
            std::fflush(nullptr);
            ++i;
        } else if (word == "env") {
            if (const char* value = std::getenv(next))
                std::printf("%s=%s\n", next, value);
            else
                std::printf("%s unset\n", next);
            ++i;
        } else if (word == "cwd") {
            std::printf("%s\n", std::filesystem::current_path().string().c_str());
        } else if (word == "exit") {
            return std::atoi(next);
        } else if (word == "parent") {
            child = std::make_unique<Process>(Process::OwnProgram(), std::vector<std::string>{"child", "sleep"});
            std::printf("%d\n", child->Pid());
        } else if (word == "sleep") {
            std::fflush(nullptr);
            std::this_thread::sleep_for(std::chrono::minutes(10));
        }
    }
    return 0;
}
