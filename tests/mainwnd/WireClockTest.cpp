// The TTFF timed on the wire, fed texts of the GPS stream with a clock that
// makes each byte of the stream arrive one millisecond after the one before.
#include "station/WireClock.h"
#include "tests/support/BinaryFrames.h"
#include "tests/support/FramedSentence.h"

#include <gtest/gtest.h>

#include <string>

using vantrel::FramedSentence;
using vantrel::kQuectelTestFrame;
using vantrel::Talkers;
using vantrel::UbxTestFrame;
using vantrel::WireClock;

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

const WireClock::Clock::time_point kStart{std::chrono::hours(1)};

// The byte at `offset` came in at kStart + offset ms.
std::optional<WireClock::Clock::time_point> ByteClock(std::uint64_t offset)
{
    return kStart + std::chrono::milliseconds(offset);
}

const std::string kFixed = FramedSentence("GPGGA,123520.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const std::string kNoFix = FramedSentence("GPGGA,123521.00,4807.038,N,01131.000,E,0,00,99.9,,M,,M,,");
const std::string kGsa = FramedSentence("GPGSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9");
const std::string kChipFix = FramedSentence("PGLOR,FIX,12.5");

class WireClockTest : public ::testing::Test {
protected:
    // Feeds the text in reads cut at the given lengths (the rest in one).
    void Feed(const std::string& text, std::initializer_list<std::size_t> cuts = {})
    {
        std::size_t at = 0;
        for (const std::size_t length : cuts) {
            m_clock.Take(m_offset + at, std::string_view(text).substr(at, length), ByteClock);
            at += length;
        }
        m_clock.Take(m_offset + at, std::string_view(text).substr(at), ByteClock);
        m_offset += text.size();
    }
    // The time of the byte that comes next, relative to kStart.
    double NextMs() const { return static_cast<double>(m_offset); }

    WireClock m_clock;
    std::uint64_t m_offset = 0;
};

TEST_F(WireClockTest, TheFirstFixAfterTheLossCountsFromTheRestartToItsDollar)
{
    // Reads cut anywhere: inside the fixed sentence, before its "$", and
    // right after it. The first byte of the sentence is what counts.
    for (const auto& cuts : {std::initializer_list<std::size_t>{}, {3}, {kFixed.size() + kGsa.size() + 10}}) {
        m_offset = 1000;
        m_clock.Arm(false, Talkers::Gp);
        Feed(kFixed);                  // before the restart: the old fix
        m_clock.RestartedAt(kStart + std::chrono::milliseconds(m_offset));
        const double restart = NextMs();
        Feed(kFixed + kGsa);           // sent before the restart took effect
        const double noFix = NextMs();
        Feed(kNoFix + kGsa + "$GPGGA,bad*00\r\n");
        const double fix = NextMs();
        Feed(kFixed + kGsa + kNoFix + kFixed, cuts);

        const WireClock::Trial trial = m_clock.Finish();
        EXPECT_TRUE(trial.timed);
        EXPECT_EQ(trial.noFixMs, noFix - restart);
        EXPECT_EQ(trial.ttffMs, fix - restart);
        // The stale fix, the loss, the bad one and the fix; nothing after it.
        EXPECT_EQ(trial.epochs, 4);
        EXPECT_EQ(trial.checksumErrors, 1);
        EXPECT_FALSE(trial.chipTtff);
    }
}

TEST_F(WireClockTest, BinaryBetweenSentencesIsNoChecksumErrorAndMovesNoSentencesMoment)
{
    // A UBX frame right before the fix, its payload with "$", CR and LF, and
    // Quectel binary after the loss; reads that end inside either.
    const std::string frame = UbxTestFrame('\x01', '\x07', "\x00$\r\n\x01$GPGGA,1*00\r\n"s);
    const std::string beforeFix = kNoFix + kQuectelTestFrame + kGsa + "$GPGGA,bad*00\r\n" + frame;
    for (const auto& cuts : {std::initializer_list<std::size_t>{}, {kNoFix.size() + 7}, {beforeFix.size() - 9}}) {
        m_offset = 0;
        m_clock.Arm(false, Talkers::Gp);
        m_clock.RestartedAt(kStart);
        Feed(beforeFix + kFixed + frame + kGsa, cuts);

        const WireClock::Trial trial = m_clock.Finish();
        EXPECT_EQ(trial.noFixMs, 0);
        EXPECT_EQ(trial.ttffMs, static_cast<double>(beforeFix.size()));
        EXPECT_EQ(trial.epochs, 3) << "the loss, the bad one and the fix";
        EXPECT_EQ(trial.checksumErrors, 1) << "the bad sentence alone";
    }
}

TEST_F(WireClockTest, RepliesReadBeforeTheRestartsMomentIsKnownCountFromIt)
{
    m_clock.Arm(false, Talkers::Gp);
    Feed(kNoFix); // came in before the restart was written
    const double restart = NextMs();
    Feed(kNoFix + kFixed); // the reply of the restart exchange
    m_clock.RestartedAt(kStart + std::chrono::milliseconds(static_cast<long>(restart)));

    const WireClock::Trial trial = m_clock.Finish();
    EXPECT_EQ(trial.noFixMs, 0);
    EXPECT_EQ(trial.ttffMs, static_cast<double>(kNoFix.size()));
    EXPECT_EQ(trial.epochs, 2);
}

TEST_F(WireClockTest, WhenTheChipsReportDecidesOnlyItFixesAndItsFigureIsKept)
{
    m_clock.Arm(true, Talkers::Gp);
    m_clock.RestartedAt(kStart);
    Feed(kNoFix + kFixed);
    const double report = NextMs();
    Feed(kChipFix + kFixed);

    const WireClock::Trial trial = m_clock.Finish();
    EXPECT_EQ(trial.ttffMs, report);
    EXPECT_EQ(trial.chipTtff, 12.5);
}

TEST_F(WireClockTest, AChipReportAfterTheFixIsKeptBesideIt)
{
    m_clock.Arm(false, Talkers::Gp);
    m_clock.RestartedAt(kStart);
    Feed(kChipFix + kNoFix); // an old report, before the loss
    Feed(kFixed + kGsa + kChipFix);
    EXPECT_EQ(m_clock.Finish().chipTtff, 12.5);
}

TEST_F(WireClockTest, UnarmedOrWithoutARestartNothingIsTimed)
{
    Feed(kNoFix + kFixed);
    EXPECT_FALSE(m_clock.Finish().timed);

    m_clock.Arm(false, Talkers::Gp);
    Feed(kNoFix + kFixed);
    const WireClock::Trial failed = m_clock.Finish(); // the restart was never written
    EXPECT_FALSE(failed.timed);
    EXPECT_FALSE(failed.ttffMs);

    m_clock.Arm(false, Talkers::Gp);
    m_clock.RestartedAt(kStart);
    Feed(kNoFix);
    const WireClock::Trial timedOut = m_clock.Finish();
    EXPECT_TRUE(timedOut.timed);
    EXPECT_FALSE(timedOut.ttffMs);
    EXPECT_EQ(timedOut.epochs, 1);
}

TEST_F(WireClockTest, EveryTalkerFixesWhenTheStationReadsThemAll)
{
    const std::string gnFixed = FramedSentence("GNGGA,123520.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
    for (const Talkers talkers : {Talkers::Gp, Talkers::All}) {
        m_clock.Arm(false, talkers);
        m_clock.RestartedAt(kStart);
        Feed(kNoFix + gnFixed);
        EXPECT_EQ(m_clock.Finish().ttffMs.has_value(), talkers == Talkers::All);
    }
}

} // namespace
