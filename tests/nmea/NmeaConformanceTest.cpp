// The receiver against real receivers: each capture of the test data is fed
// to the receiver one line per read, as the window's intake feeds it, and
// wherever gpsd's .chk file has a report right after a GP sentence, the
// receiver's state then is compared with gpsd's decoding: UTC time, latitude
// and longitude in degrees, altitude, the fix the window shows, and for the
// GP satellites in the channels their numbers, elevation, azimuth, C/N0 and
// used mark. The checksum mismatches counted over a capture are its damaged
// sentences.
//
// Where this view differs from gpsd by design, the difference is named in
// kDeviations and allowed only where its condition holds; every capture lists
// the deviations it must show, so a named difference that disappears fails
// too.
#include "nmea/NmeaFramer.h"
#include "nmea/NmeaReceiver.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

using vantrel::LineCounts;
using vantrel::NmeaFramer;
using vantrel::NmeaReceiver;
using vantrel::ReceiverChannel;
using vantrel::ReceiverState;
using vantrel::SkySatellite;
using vantrel::Talkers;

namespace {

using nlohmann::json;

std::string ReadCapture(const std::string& name)
{
    std::ifstream in(std::string(VANTREL_TESTDATA_DIR) + "/nmea/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What one read of the capture was, and the receiver's state after it.
struct AfterRead {
    std::string text;
    ReceiverState state;
};

// The capture without the comment lines at its top.
std::string Body(const std::string& capture)
{
    std::size_t at = 0;
    while (at < capture.size() && capture[at] == '#') {
        const std::size_t lineFeed = capture.find('\n', at);
        at = lineFeed == std::string::npos ? capture.size() : lineFeed + 1;
    }
    return capture.substr(at);
}

// The capture one line per read: each ending in CR LF as a receiver sends
// text, or, with binary among the lines, each as it is up to its LF.
std::vector<AfterRead> Replay(const std::string& capture, bool binary, Talkers talkers)
{
    NmeaFramer framer;
    NmeaReceiver receiver;
    receiver.SetTalkers(talkers);
    std::vector<AfterRead> reads;
    std::istringstream lines(Body(capture));
    for (std::string line; std::getline(lines, line);) {
        if (binary && !lines.eof()) {
            line += '\n';
        } else if (!binary) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            line += "\r\n";
        }
        for (const std::string& piece : framer.Cut(line))
            receiver.Take(piece);
        reads.push_back({line, receiver.State()});
    }
    return reads;
}

enum class Deviation {
    FixFromGgaAlone,
    TimeFromEveryGga,
    ShortGsvLeavesEmptyChannels,
    SignalIdAsSatellite,
    GnGsaNotRead,
    NothingBeforeTheFirstGga,
    SystemsKeptAcrossEpochs,
    UbxFramesNotDecoded,
    QualityZeroIsNoFix,
    NoGpPositionBlanksSatellites,
    CycleJoinedMidway,
    SbasByNmeaNumber,
};

const std::map<Deviation, const char*> kDeviations = {
    {Deviation::FixFromGgaAlone, "the fix follows GGA alone; gpsd also drops it on an RMC with status V"},
    {Deviation::TimeFromEveryGga,
     "the time follows every GGA; gpsd holds its last time while a restarted receiver has no valid date"},
    {Deviation::ShortGsvLeavesEmptyChannels,
     "a GSV message with fewer than four satellites leaves the rest of its channels empty; gpsd lists "
     "satellites without gaps"},
    {Deviation::SignalIdAsSatellite,
     "the signal id that ends an NMEA 4.10 GSV message fills a channel as a satellite number"},
    {Deviation::GnGsaNotRead, "GP talkers only: satellites that a GNGSA lists are not marked used"},
    {Deviation::NothingBeforeTheFirstGga,
     "time, position and fix come from GGA; before the first GGA gpsd has them from RMC and GSA already"},
    {Deviation::SystemsKeptAcrossEpochs,
     "every talker: a system's satellites stay until its next complete cycle; gpsd starts its list afresh "
     "each epoch, so systems whose cycle has not come yet are missing from it"},
    {Deviation::UbxFramesNotDecoded,
     "UBX frames: gpsd decodes time, position, fix and satellites from them (and echoes sentences of its own "
     "making); the station reads NMEA alone and passes over the frames, so it shows none of that"},
    {Deviation::QualityZeroIsNoFix, "a GGA of quality 0 is no fix; gpsd takes one that carries a position for a 2D fix"},
    {Deviation::NoGpPositionBlanksSatellites,
     "GP talkers only: a receiver that reports its position in GNGGA has none in this view, which blanks the "
     "satellites while there is no position"},
    {Deviation::CycleJoinedMidway,
     "every talker: a GSV cycle counts from its first message; gpsd also lists the satellites of a cycle that "
     "the stream joined midway"},
    {Deviation::SbasByNmeaNumber, "every talker: SBAS satellites go by their NMEA numbers (33-64), gpsd's by their "
                                  "PRNs (120-158)"},
};

struct Capture {
    const char* file;
    std::set<Deviation> deviations;
    bool binary = false; // binary frames among the sentences
    std::uint64_t damaged = 0; // sentences whose checksum does not match
};

const Capture kCaptures[] = {
    {"bn-9015.log", {}},
    {"rgm3800.log", {}},
    {"bu353-glonass.log", {Deviation::GnGsaNotRead}},
    {"gp-320fw-2019-04-07-coldboot.log", {Deviation::FixFromGgaAlone, Deviation::TimeFromEveryGga}, false, 36},
    {"quectelLC79D.log", {Deviation::ShortGsvLeavesEmptyChannels, Deviation::SignalIdAsSatellite}},
    {"mtk-3301.log", {Deviation::QualityZeroIsNoFix}},
    {"st-teseo-liv3f.log", {Deviation::NothingBeforeTheFirstGga}},
    {"ublox-8.log", {Deviation::NoGpPositionBlanksSatellites}},
    {"ublox-neo-m8l.log", {Deviation::UbxFramesNotDecoded}, true},
};

std::vector<std::string> Fields(std::string sentence)
{
    sentence = sentence.substr(0, sentence.find('*'));
    std::vector<std::string> fields;
    std::istringstream in(sentence);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    if (!sentence.empty() && sentence.back() == ',')
        fields.emplace_back();
    return fields;
}

// The number a shown text starts with; NaN, which equals nothing, when it
// starts with none.
double Parse(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? std::nan("") : value;
}

std::optional<double> Number(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    return Parse(text);
}

std::string Hms(const std::string& ggaTime)
{
    return ggaTime.substr(0, 2) + ":" + ggaTime.substr(2, 2) + ":" + ggaTime.substr(4, 2);
}

struct Satellite {
    std::optional<double> prn, elevation, azimuth, snr;
    bool used = false;
    bool operator==(const Satellite&) const = default;
};

std::ostream& operator<<(std::ostream& out, const std::optional<double>& v)
{
    return v ? out << *v : out << "-";
}

std::string Describe(const std::vector<Satellite>& satellites)
{
    std::ostringstream out;
    for (const Satellite& s : satellites)
        out << "[" << s.prn << " " << s.elevation << " " << s.azimuth << " " << s.snr << (s.used ? " used" : "")
            << "] ";
    return out.str();
}

// Walks one capture's replay beside its .chk file.
class Comparison {
public:
    Comparison(const Capture& capture, Talkers talkers)
        : m_capture(capture), m_talkers(talkers), m_states(Replay(ReadCapture(capture.file), capture.binary, talkers))
    {
    }

    void Run()
    {
        std::istringstream chk(ReadCapture(std::string(m_capture.file) + ".chk"));
        for (std::string line; std::getline(chk, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            if (line.front() != '{') {
                FindRead(line);
                continue;
            }
            const json report = json::parse(line);
            if (m_echoFromFrames)
                CompareUndecoded(report);
            if (m_echoFromFrames || m_echo.rfind(m_talkers == Talkers::Gp ? "$GP" : "$", 0) != 0)
                continue;
            if (report["class"] == "TPV")
                CompareTpv(report);
            else if (report["class"] == "SKY" && report.contains("satellites") && m_talkers == Talkers::Gp)
                CompareSky(report);
            else if (report["class"] == "SKY" && report.contains("satellites"))
                CompareSystems(report);
        }
    }

    int Compared() const { return m_compared; }
    const std::set<Deviation>& Seen() const { return m_seen; }
    const LineCounts& Counts() const { return m_states.back().state.counts; }

private:
    // gpsd echoes the sentences it accepted; each lies in one line of the
    // capture, which is one read of the replay. Among binary frames, gpsd
    // also echoes sentences it made from them, which the capture lacks.
    void FindRead(const std::string& echo)
    {
        std::size_t read = m_read;
        while (read < m_states.size() && Text(read).find(echo) == std::string::npos)
            ++read;
        m_echoFromFrames = m_capture.binary && read == m_states.size();
        if (m_echoFromFrames)
            return;
        m_read = read;
        ASSERT_LT(m_read, m_states.size()) << "echo not found: " << echo;
        m_echo = echo;
    }

    // What gpsd decoded from frames: the station, which passes over them,
    // shows none of it at the end of the capture.
    void CompareUndecoded(const json& report)
    {
        const bool fix = report["class"] == "TPV" && report.value("mode", 0) >= 2;
        const bool satellites = report["class"] == "SKY" && !report.value("satellites", json::array()).empty();
        if (!fix && !satellites)
            return;
        ++m_compared;
        const ReceiverState& end = m_states.back().state;
        const bool shown = end.fixReported || end.latitudeDeg || end.longitudeDeg || end.utcTime || end.satsInView > 0 ||
                           !end.sky.empty();
        Differs(fix ? "fix from frames" : "satellites from frames", report.dump().substr(0, 120),
                shown ? "shown" : "nothing", shown ? std::nullopt : std::optional(Deviation::UbxFramesNotDecoded));
    }

    const std::string& Text(std::size_t read) const { return m_states[read].text; }
    const ReceiverState& State() const { return m_states[m_read].state; }

    // "hh:mm:ss", whole seconds, as the window shows the time.
    std::string Time() const
    {
        const auto& time = State().utcTime;
        if (!time)
            return "none";
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", time->hour, time->minute, static_cast<int>(time->second));
        return text;
    }

    // The last read up to now that starts with `prefix`.
    std::optional<std::string> LastReadStartingWith(const std::string& prefix) const
    {
        for (std::size_t read = m_read + 1; read-- > 0;) {
            if (Text(read).rfind(prefix, 0) == 0)
                return Text(read);
        }
        return std::nullopt;
    }

    void Differs(const std::string& what, const std::string& gpsd, const std::string& ours,
                 std::optional<Deviation> allowed)
    {
        if (allowed) {
            m_seen.insert(*allowed);
            return;
        }
        ADD_FAILURE() << m_capture.file << " read " << m_read + 1 << " after " << m_echo << "\n  " << what
                      << ": gpsd " << gpsd << "\n  ours " << ours;
    }

    void CompareTpv(const json& report)
    {
        ++m_compared;
        const ReceiverState& state = State();
        if (report.contains("time")) {
            const std::string gpsd = report["time"].get<std::string>().substr(11, 8);
            const std::string ours = Time();
            const auto gga = LastGga();
            const bool gpsdHeld = gpsd == m_lastGpsdTime;
            const bool oursFromGga = gga && ours == Hms(Fields(*gga).at(1));
            if (ours != gpsd && !gga)
                Differs("time", gpsd, ours, Deviation::NothingBeforeTheFirstGga);
            else if (ours != gpsd)
                Differs("time", gpsd, ours,
                        gpsdHeld && oursFromGga ? std::optional(Deviation::TimeFromEveryGga) : std::nullopt);
            m_lastGpsdTime = gpsd;
        }
        for (const auto& [key, ours] : {std::pair{"lat", state.latitudeDeg}, std::pair{"lon", state.longitudeDeg}}) {
            if (!report.contains(key))
                continue;
            if (!ours || std::fabs(*ours - report[key].get<double>()) > 1e-6)
                Differs(key, report[key].dump(), ours ? std::to_string(*ours) : "none", BeforeTheFirstGga());
        }
        if (report.contains("altMSL")) {
            const auto& ours = state.altitudeM;
            if (!ours || std::fabs(*ours - report["altMSL"].get<double>()) > 1e-4)
                Differs("altitude", report["altMSL"].dump(), ours ? std::to_string(*ours) : "none",
                        BeforeTheFirstGga());
        }
        const bool gpsdFix = report["mode"].get<int>() >= 2;
        if (gpsdFix != state.fixReported) {
            const bool voidRmc = m_echo.find("RMC,") == 3 && Fields(m_echo).at(2) == "V";
            const auto gga = LastGga();
            const bool positionOfQualityZero = gga && Fields(*gga).at(6) == "0" && !Fields(*gga).at(2).empty();
            std::optional<Deviation> allowed = BeforeTheFirstGga();
            if (!gpsdFix && voidRmc)
                allowed = Deviation::FixFromGgaAlone;
            else if (gpsdFix && positionOfQualityZero)
                allowed = Deviation::QualityZeroIsNoFix;
            Differs("fix", report["mode"].dump(), state.fixReported ? "fixed" : "no fix", allowed);
        }
    }

    void CompareSky(const json& report)
    {
        ++m_compared;
        std::vector<Satellite> gpsd;
        for (const json& s : report["satellites"]) {
            if (s["gnssid"] != 0)
                continue;
            auto field = [&](const char* key) {
                return s.contains(key) ? std::optional(s[key].get<double>()) : std::nullopt;
            };
            gpsd.push_back({s["PRN"].get<double>(), field("el"), field("az"), field("ss"), s["used"].get<bool>()});
        }

        std::vector<Satellite> ours;
        for (const ReceiverChannel& c : State().channels)
            ours.push_back({Number(c.prn), Number(c.elevation), Number(c.azimuth), Number(c.snr), c.used == "1"});
        DropSignalId(ours);
        DropGaps(ours);
        if (ours.empty() && !gpsd.empty() && !LastGga() && State().noPosition) {
            m_seen.insert(Deviation::NoGpPositionBlanksSatellites);
            return;
        }

        const bool lastGsaIsGn = LastGsaTalker() == "$GNGSA";
        for (std::size_t i = 0; i < std::max(gpsd.size(), ours.size()); ++i) {
            if (i < gpsd.size() && i < ours.size() && gpsd[i] == ours[i])
                continue;
            const bool onlyUsedDiffers = i < gpsd.size() && i < ours.size() && gpsd[i].used && !ours[i].used && [&] {
                Satellite unmarked = gpsd[i];
                unmarked.used = false;
                return unmarked == ours[i];
            }();
            if (onlyUsedDiffers && lastGsaIsGn) {
                m_seen.insert(Deviation::GnGsaNotRead);
                continue;
            }
            Differs("satellites", Describe(gpsd), Describe(ours), std::nullopt);
            return;
        }
    }

    std::string LastGsaTalker() const
    {
        for (std::size_t read = m_read + 1; read-- > 0;) {
            const std::string& text = Text(read);
            if (text.size() > 6 && text[0] == '$' && text.compare(3, 3, "GSA") == 0)
                return text.substr(0, 6);
        }
        return {};
    }

    // A GSV message of NMEA 4.10 ends with a signal id after its satellites:
    // the channel after them shows that id as a satellite number.
    void DropSignalId(std::vector<Satellite>& ours)
    {
        if (m_echo.rfind("$GPGSV,", 0) != 0)
            return;
        const std::vector<std::string> fields = Fields(m_echo);
        const std::size_t afterCount = fields.size() - 4;
        const int number = std::stoi(fields.at(2));
        if (afterCount % 4 != 1 || number < 1 || number > 3)
            return;
        const std::size_t channel = 4 * static_cast<std::size_t>(number - 1) + afterCount / 4;
        const Satellite signalId{Number(fields.back()), std::nullopt, std::nullopt, std::nullopt, false};
        if (channel < ours.size() && ours[channel] == signalId) {
            ours.erase(ours.begin() + static_cast<std::ptrdiff_t>(channel));
            m_seen.insert(Deviation::SignalIdAsSatellite);
        }
    }

    // Empty channels before the last shown satellite are gaps; empty channels
    // after it are the end of the list.
    void DropGaps(std::vector<Satellite>& ours)
    {
        const Satellite empty{};
        while (!ours.empty() && ours.back() == empty)
            ours.pop_back();
        const auto gaps = std::erase(ours, empty);
        if (gaps > 0)
            m_seen.insert(Deviation::ShortGsvLeavesEmptyChannels);
    }

    std::optional<Deviation> BeforeTheFirstGga() const
    {
        return LastGga() ? std::nullopt : std::optional(Deviation::NothingBeforeTheFirstGga);
    }

    std::optional<std::string> LastGga() const
    {
        if (m_talkers == Talkers::Gp)
            return LastReadStartingWith("$GPGGA,");
        for (std::size_t read = m_read + 1; read-- > 0;) {
            if (Text(read).find("GGA,") == 3)
                return Text(read);
        }
        return std::nullopt;
    }

    // Every talker: satellites in view and used, by system, against gpsd's
    // list, where a satellite seen on several signals counts once.
    void CompareSystems(const json& report)
    {
        ++m_compared;
        static const std::map<int, char> kGnssIds = {{0, 'G'}, {1, 'S'}, {2, 'E'}, {3, 'C'},
                                                     {5, 'J'}, {6, 'R'}, {7, 'I'}};
        std::map<char, std::set<int>> inView, used;
        for (const json& satellite : report["satellites"]) {
            const char system = kGnssIds.at(satellite["gnssid"].get<int>());
            const int number = satellite["svid"].get<int>();
            inView[system].insert(number);
            if (satellite["used"].get<bool>())
                used[system].insert(number);
        }
        std::map<char, std::set<int>> oursInView, oursUsed;
        for (const SkySatellite& satellite : State().sky) {
            // gpsd numbers SBAS satellites by PRN, NMEA's number + 87.
            const int number = satellite.id.system == 'S' ? satellite.id.number + 87 : satellite.id.number;
            if (number != satellite.id.number)
                m_seen.insert(Deviation::SbasByNmeaNumber);
            oursInView[satellite.id.system].insert(number);
            if (satellite.used)
                oursUsed[satellite.id.system].insert(number);
        }
        if (oursInView == inView && oursUsed == used)
            return;
        const auto same = [&](char system) {
            return oursInView[system] == inView[system] && oursUsed[system] == used[system];
        };
        // Systems that gpsd has not listed yet this epoch may be ours still;
        // systems whose cycle the stream joined midway are gpsd's alone.
        const bool gpsdListsFewerSystems =
            std::all_of(inView.begin(), inView.end(), [&](const auto& entry) { return same(entry.first); });
        const bool oursLacksJoinedCycles = std::all_of(oursInView.begin(), oursInView.end(), [&](const auto& entry) {
            return entry.second.empty() || same(entry.first);
        });
        std::optional<Deviation> allowed;
        if (gpsdListsFewerSystems)
            allowed = Deviation::SystemsKeptAcrossEpochs;
        else if (oursLacksJoinedCycles)
            allowed = Deviation::CycleJoinedMidway;
        Differs("systems", DescribeSystems(inView, used), DescribeSystems(oursInView, oursUsed), allowed);
    }

    static std::string DescribeSystems(const std::map<char, std::set<int>>& inView,
                                       const std::map<char, std::set<int>>& used)
    {
        std::ostringstream out;
        for (const auto& [system, numbers] : inView) {
            out << system << ":";
            for (const int number : numbers)
                out << " " << number << (used.count(system) && used.at(system).count(number) ? "u" : "");
            out << "  ";
        }
        return out.str();
    }

    const Capture& m_capture;
    Talkers m_talkers;
    std::vector<AfterRead> m_states;
    std::size_t m_read = 0;
    std::string m_echo;
    bool m_echoFromFrames = false;
    std::string m_lastGpsdTime;
    int m_compared = 0;
    std::set<Deviation> m_seen;
};

std::string Describe(const std::set<Deviation>& deviations)
{
    std::ostringstream text;
    for (const Deviation d : deviations)
        text << "\n  " << kDeviations.at(d);
    return text.str();
}

// The capture compared with gpsd's decoding shows exactly its named deviations.
void ExpectConformance(const Capture& capture, Talkers talkers)
{
    SCOPED_TRACE(capture.file);
    Comparison comparison(capture, talkers);
    comparison.Run();
    EXPECT_GT(comparison.Compared(), 0);
    EXPECT_EQ(comparison.Seen(), capture.deviations)
        << "seen:" << Describe(comparison.Seen()) << "\nexpected:" << Describe(capture.deviations);
    EXPECT_EQ(comparison.Counts().checksumMismatches, capture.damaged);
}

TEST(NmeaConformance, EveryCaptureDecodesAsGpsdDecodedSaveTheNamedDeviations)
{
    for (const Capture& capture : kCaptures)
        ExpectConformance(capture, Talkers::Gp);
}

TEST(NmeaConformance, EveryTalkerOfMultiSystemCapturesDecodesAsGpsdDecoded)
{
    const Capture captures[] = {
        {"bu353-glonass.log", {Deviation::NothingBeforeTheFirstGga}},
        {"quectelLC79D.log", {Deviation::SystemsKeptAcrossEpochs}},
        {"st-teseo-liv3f.log",
         {Deviation::NothingBeforeTheFirstGga, Deviation::CycleJoinedMidway, Deviation::SbasByNmeaNumber}},
        {"ublox-8.log", {Deviation::NothingBeforeTheFirstGga, Deviation::SbasByNmeaNumber}},
    };
    for (const Capture& capture : captures)
        ExpectConformance(capture, Talkers::All);
}

} // namespace
