// A port that another program holds, and a port the user has no right to
// open: Run fails with the reason and what to do, and Run recovers once the
// port is free.
#include "StationFaultFixture.h"

#include <cstdio>
#include <csignal>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using PortAccessTest = StationFaultFixture;

TEST_F(PortAccessTest, PortHeldByAnotherProgramFailsTheRunUntilItIsFree)
{
    const auto ports = StartSim({"--model", "RX20", "--rate", "10"});
    const std::string gps = ports.at("gps");
    // Another program locks the port as the station locks its own.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = ::open(gps.c_str(), O_RDWR | O_NOCTTY);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(ok, '1');

    MakeStation();
    UseGpsOnly(gps);
    EXPECT_FALSE(Run());
    EXPECT_NE(Status().find("[FAIL] Open COM port fail!"), std::string::npos) << Status();
    EXPECT_NE(Status().find("[INFO] " + gps + ": the port is in use"), std::string::npos) << Status();
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_INFO), "[INFO] Please check COM port!");

    ::kill(holder, SIGTERM);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(Run()) << Status();
    EXPECT_TRUE(Stop());
}

// We run as root, whom no file mode stops: the open is made by a child
// that has become the unprivileged user nobody.
TEST_F(PortAccessTest, PortWithoutPermissionFailsWithTheReasonAndTheRemedy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    const auto ports = StartSim({"--model", "RX20", "--rate", "10"});
    const std::string gps = ports.at("gps");
    ASSERT_EQ(::chmod(gps.c_str(), 0600), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A hung run ends itself, so that the wait below is bounded.
        ::alarm(60);
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        MakeStation();
        UseGpsOnly(gps);
        const bool reading = Run();
        const std::string status = Status();
        const bool told = status.find("[FAIL] Open COM port fail!") != std::string::npos &&
                          status.find("[INFO] " + gps + ": Permission denied") != std::string::npos &&
                          status.find("dialout") != std::string::npos;
        std::fprintf(stderr, "%s", status.c_str());
        station.reset();
        ::_exit(!reading && told ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << "the unprivileged run did not fail with the reason";

    MakeStation();
    UseGpsOnly(gps);
    EXPECT_TRUE(Run()) << Status();
    EXPECT_TRUE(Stop());
}

} // namespace
