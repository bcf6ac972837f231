// The NMEA intake: field splitting, checksum framing, cutting reads into
// pieces, the dispatch order, sentences split across reads, NUL bytes, the
// log, and the intake on a worker thread.
#include "station/LogWriteError.h"
#include "nmea/NmeaFramer.h"
#include "tests/mainwnd/NmeaViewFixture.h"
#include "tests/support/BinaryFrames.h"
#include "tests/support/FileSizeLimit.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

using vantrel::FileSizeLimit;
using vantrel::kNmeaSlots;
using vantrel::kQuectelTestFrame;
using vantrel::LineCounts;
using vantrel::LogWriteError;
using vantrel::NmeaFields;
using vantrel::NmeaFramer;
using vantrel::ReadFileBytes;
using vantrel::SatTable;
using vantrel::SentenceKind;
using vantrel::UbxTestFrame;
using vantrel::WriteFileBytes;

namespace {

NmeaFields Slots(std::initializer_list<std::pair<std::size_t, const char*>> filled)
{
    NmeaFields slots;
    for (const auto& [slot, text] : filled)
        slots[slot] = text;
    return slots;
}

TEST(SplitNmeaFields, CutsAtCommasAndStarsAndNeverStoresTheLastPiece)
{
    std::string manyFields = "$GPXXX";
    for (int i = 1; i <= 30; ++i)
        manyFields.append(",").append(std::to_string(i));
    manyFields += "*00";
    NmeaFields firstTwentyTwo;
    firstTwentyTwo[0] = "$GPXXX";
    for (std::size_t i = 1; i < kNmeaSlots; ++i)
        firstTwentyTwo[i] = std::to_string(i);

    struct Case {
        const char* name;
        std::string sentence;
        NmeaFields slots;
    } cases[] = {
        {"checksum is dropped", "$GPGGA,1,2*4F", Slots({{0, "$GPGGA"}, {1, "1"}, {2, "2"}})},
        {"empty fields stay empty", "$GPRMC,,V,,,,,,,,,,N*53", Slots({{0, "$GPRMC"}, {2, "V"}, {12, "N"}})},
        {"the star separates the last field", "$PGLOR,FIX,12.5*3A", Slots({{0, "$PGLOR"}, {1, "FIX"}, {2, "12.5"}})},
        {"white space around is trimmed", "\n \t$GPGGA,1,2*4F \r\n\v\f", Slots({{0, "$GPGGA"}, {1, "1"}, {2, "2"}})},
        {"without a star the last field is lost", "$GPGGA,1,2", Slots({{0, "$GPGGA"}, {1, "1"}})},
        {"white space inside a field is kept", "$GPGGA, 1 ,2*00", Slots({{0, "$GPGGA"}, {1, " 1 "}, {2, "2"}})},
        {"no separator stores nothing", "$GPGGA", Slots({})},
        {"empty text", "", Slots({})},
        {"white space alone", " \r\n", Slots({})},
        {"more than 21 separators fill the 22 slots and stop", manyFields, firstTwentyTwo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CVantrelDlg::SplitNmeaFields(c.sentence), c.slots);
    }
}

TEST(AddNmeaChecksum, AppendsTwoLowerCaseHexDigitsAndCrLf)
{
    const std::string psrf = "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,";
    struct Case {
        const char* name;
        std::string text;
        std::string framed;
    } cases[] = {
        {"warm restart", psrf + "2", psrf + "2*2e\r\n"},
        {"cold restart", psrf + "4", psrf + "4*28\r\n"},
        {"hot restart", psrf + "1", psrf + "1*2d\r\n"},
        {"reset mode 0", psrf + "0", psrf + "0*2c\r\n"},
        {"a checksum below 0x10 keeps its leading zero", "$E@", "$E@*05\r\n"},
        {"0x0a is written 0a", "$J@", "$J@*0a\r\n"},
        {"a text without $ is summed with the $ seed", "AT", "AT*31\r\n"},
        {"empty text", "", "*24\r\n"},
        {"a framed text gets a second checksum", "$E@*05", "$E@*05*2a\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vantrel::Station::AddNmeaChecksum(c.text), c.framed);
    }
}

TEST(NmeaFramer, CutsReadsAtCarriageReturnsAndEndsWithAnEmptyPiece)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::vector<Pieces> pieces;
    } cases[] = {
        {"two sentences make three pieces",
         {"$GPGGA,1*00\r\n$GPRMC,2*00\r\n"},
         {{"$GPGGA,1*00", "\n$GPRMC,2*00", ""}}},
        {"a read without $ is not cut", {"OK\r\n"}, {{}}},
        {"an empty read is not cut", {""}, {{}}},
        {"a read without CR is only the empty piece", {"$GPGGA,1"}, {{""}}},
        {"a sentence split across reads is cut once, whole",
         {"$GPGGA,06", "2512.00*5C\r\n$GPR", "MC,1*00\r\n"},
         {{""}, {"$GPGGA,062512.00*5C", ""}, {"\n$GPRMC,1*00", ""}}},
        {"the rest of a sentence without $ still completes it", {"$GPGGA,1", ",2*00\r\n"}, {{""}, {"$GPGGA,1,2*00", ""}}},
        {"the line feed after a read's last CR leads the next piece",
         {"$GPGGA,1*00\r", "\n$GPRMC,2*00\r\n"},
         {{"$GPGGA,1*00", ""}, {"\n$GPRMC,2*00", ""}}},
        {"an empty read keeps what is pending", {"$GPGGA,1", "", "*00\r\n"}, {{""}, {}, {"$GPGGA,1*00", ""}}},
        {"text without $ is dropped", {"OK", "\r\n$GPGGA,1*00\r\n"}, {{}, {"", "\n$GPGGA,1*00", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaFramer framer;
        std::vector<Pieces> got;
        for (const std::string& read : c.reads)
            got.push_back(framer.Cut(read));
        EXPECT_EQ(got, c.pieces);
    }
}

TEST(NmeaFramer, DropsATailLongerThanTheLimit)
{
    struct Case {
        const char* name;
        std::size_t length;
        bool kept;
    } cases[] = {{"at the limit", NmeaFramer::kMaxTail, true}, {"one byte over", NmeaFramer::kMaxTail + 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NmeaFramer framer;
        const std::string tail = "$" + std::string(c.length - 1, ',');
        framer.Cut("$GPGGA,1*00\r" + tail);
        EXPECT_EQ(framer.Tail(), c.kept ? tail : "");
    }
}

class NmeaIntake : public NmeaViewFixture {};

TEST_F(NmeaIntake, ChipFixLastsUntilTheNextPieceSoNoReadEndsWithIt)
{
    Feed(kGgaFixed);
    Feed("$PGLOR,FIX,3.8*3A\r\n");
    EXPECT_EQ(Text(IDC_FIXSTATE), "FIXED");
    EXPECT_EQ(Back(IDC_FIXSTATE), kFixGreen);
    EXPECT_TRUE(dlg->Station().Fixed());
    EXPECT_FLOAT_EQ(dlg->Station().ChipTtff(), 3.8f);
    EXPECT_FALSE(dlg->Station().ChipFix()) << "the final empty piece clears it";
}

TEST_F(NmeaIntake, HandlersRunInTableOrderOnEveryPiece)
{
    // One piece holds both names: the fix report is handled first, and the
    // GGA of quality 0 has the last word.
    Feed("$GPGGA,062512.00,3150.7192,N,11711.9278,E,0,08,1.0,54.1,M,0.0,M,,PGLOR,FIX*5C\r\n");
    EXPECT_EQ(Text(IDC_FIXSTATE), "NO FIX");
    EXPECT_FALSE(dlg->Station().Fixed());
}

TEST_F(NmeaIntake, NamesAreFoundAnywhereButOnlyForTheGpTalker)
{
    struct Case {
        const char* name;
        std::string read;
        const char* utc;
        const char* fixState;
    } cases[] = {
        {"GP talker", kGgaFixed, "06:25:12", "FIXED"},
        {"name after other text", "garbage$GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08*5C\r\n", "06:25:12", "FIXED"},
        {"GN talker", "$GNGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*5C\r\n", "", "FixState"},
        {"fix report with a message number", "$PGLOR,1,FIX,1.0,1.0*20\r\n", "", "FixState"},
        {"no $ in the read", "GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*5C\r\n", "", "FixState"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Feed(c.read);
        EXPECT_EQ(Text(IDC_UTCTIME), c.utc);
        EXPECT_EQ(Text(IDC_FIXSTATE), c.fixState);
    }
}

TEST_F(NmeaIntake, SplitSentenceIsParsedOnceWhole)
{
    const std::string gga = kGgaFixed;
    for (std::size_t cut = 1; cut < gga.size(); ++cut) {
        SCOPED_TRACE(cut);
        Feed(kGgaEmpty);
        host.ResetCounts();
        Feed(gga.substr(0, cut));
        Feed(gga.substr(cut));
        EXPECT_EQ(Text(IDC_LATITUDE), "N  3150.7192");
        EXPECT_EQ(Text(IDC_FIXSTATE), "FIXED");
        EXPECT_EQ(host.Changes(IDC_UTCTIME), 1);
    }
}

TEST_F(NmeaIntake, ANewRunForgetsTextLeftByTheLastOne)
{
    Feed("$GPGGA,062512.00,3150.7192,N,11711");
    dlg->Station().StartNmeaIntake();
    Feed(".9278,E,1,08,1.0,54.1,M,0.0,M,,*5C\r\n");
    EXPECT_EQ(Text(IDC_UTCTIME), "");
}

TEST_F(NmeaIntake, BytesAfterANulAreLoggedAndHandled)
{
    const std::string read = std::string("$GPRMC,000346.03,A,4808") + std::string(3, '\0') + "  \r\n" +
                             "$GPRMC,171003.972,A,5200.8519,N,00421.7812,E,000.9,022.1,120610,,,A*64\r\n";
    Feed(read);
    EXPECT_EQ(Text(IDC_SPEED), "1.6668Km");
    std::string shown = read;
    std::erase(shown, '\0');
    EXPECT_EQ(Text(IDC_RAW), shown);
    dlg->DestroyWindow();
    const std::string log = ReadFileBytes("log.txt");
    ASSERT_GE(log.size(), read.size());
    EXPECT_EQ(log.substr(log.size() - read.size()), read);
    dlg.reset();
}

TEST_F(NmeaIntake, BinaryBetweenSentencesIsLoggedByteForByteAndCountsAsNoSentence)
{
    // Reads that end inside the frames, one of them binary without a "$".
    using namespace std::string_literals;
    const std::string frame = UbxTestFrame('\x01', '\x07', "\x00$\r\n\xB5\x62$GPGGA,1*00\r\n"s);
    const std::string stream = kGgaEmpty + frame + kGgaFixed + kQuectelTestFrame + frame + kGgaFixed;
    const std::size_t cuts[] = {kGgaEmpty.size() + 2, kGgaEmpty.size() + 7,
                                kGgaEmpty.size() + frame.size() + kGgaFixed.size() + 3,
                                stream.size() - kGgaFixed.size() - frame.size(), stream.size() - kGgaFixed.size()};
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        Feed(stream.substr(at, cut - at));
        at = cut;
    }
    Feed(stream.substr(at));
    EXPECT_EQ(Text(IDC_FIXSTATE), "FIXED");
    const LineCounts& counts = dlg->Station().Receiver().counts;
    EXPECT_EQ(counts.Sentences(SentenceKind::Gga), 3u);
    EXPECT_EQ(counts.checksumMismatches, 2u) << "kGgaFixed's own checksum, twice";
    EXPECT_EQ(counts.tooShort + counts.unknown, 0u);
    dlg->DestroyWindow();
    const std::string log = ReadFileBytes("log.txt");
    ASSERT_GE(log.size(), stream.size());
    EXPECT_EQ(log.substr(log.size() - stream.size()), stream);
    dlg.reset();
}

TEST_F(NmeaIntake, LogGetsEveryReadAsReadAndThePaneOnlyWhileNotPaused)
{
    Feed("$GPGGA,06");
    Feed("2512.00*5C\r\nOK\r\n");
    dlg->OnPause();
    Feed("AT\r\n");
    Feed("");
    EXPECT_EQ(Text(IDC_RAW), "$GPGGA,062512.00*5C\r\nOK\r\n");
    dlg->DestroyWindow();
    const std::string log = ReadFileBytes("log.txt");
    EXPECT_EQ(log.substr(log.find("\r\n") + 2), "$GPGGA,062512.00*5C\r\nOK\r\nAT\r\n");
    dlg.reset();
}

// log.txt as big as the disk lets it be.
class NmeaIntakeOnFullDisk : public NmeaViewFixture {
protected:
    static constexpr rlim_t kFull = 64 * 1024;

    void SetUp() override
    {
        WriteFileBytes("log.txt", std::string(kFull, 'x'));
        full = std::make_unique<FileSizeLimit>(kFull);
        Start();
    }
    void TearDown() override
    {
        NmeaViewFixture::TearDown();
        full.reset();
    }

    std::unique_ptr<FileSizeLimit> full;
};

TEST_F(NmeaIntakeOnFullDisk, AFailedLogWriteThrowsBeforeTheReadIsShownOrHandled)
{
    ASSERT_TRUE(dlg->Station().LogOpen());
    EXPECT_NO_THROW(Feed("")) << "an empty read writes nothing";
    try {
        Feed(kGgaFixed);
        FAIL() << "no LogWriteError";
    } catch (const LogWriteError& e) {
        EXPECT_EQ(e.code(), std::errc::file_too_large);
    }
    EXPECT_EQ(Text(IDC_RAW), "");
    EXPECT_EQ(Text(IDC_UTCTIME), "");
    EXPECT_TRUE(dlg->Station().LogOpen()) << "the log stays marked open";
}

TEST_F(NmeaIntake, WorkerFeedsWhileTheUiThreadReadsTheView)
{
    // The reading loop's thread writes controls, flags and the satellite
    // table while the UI thread reads them, as the sky view and the TTFF
    // tick do; ThreadSanitizer checks that nothing races.
    const std::string cycle = kGgaFixed + "$GPGSA,A,3,14,30,09,29,,,,,,,,,2.3,1.0,2.0*35\r\n" +
                              "$GPGSV,1,1,04,14,44,267,33,30,67,271,39,09,28,136,26,29,27,200,25*74\r\n" +
                              "$PGLOR,FIX,3.8*3A\r\n" + kGgaEmpty;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            Feed(cycle);
        done = true;
    });
    int reads = 0;
    while (!done) {
        const SatTable table = dlg->SatelliteTable();
        EXPECT_TRUE(table[0].prn.empty() || table[0].prn == "14");
        (void)dlg->Station().Fixed();
        (void)dlg->Station().ChipTtff();
        (void)dlg->Snapshot(IDC_SV_FIRST);
        ++reads;
    }
    worker.join();
    EXPECT_GT(reads, 0);
}

} // namespace
