#pragma once
// The station's settings as Config.ini keeps them in its [Setting] section:
// the twelve keys that every save writes, in their order, then the chosen
// port names, then Talkers once it has been chosen, then what a module of
// another make needs once it has been given: its restart protocol, the
// operator's restart texts, the fix qualities, and the results server once
// it has been set. TestTimes, JobID, Station and Operator are read but
// never written. Reading and writing go through a CINI that
// already points at the file; a save is one rewrite of the file.
#include "nmea/FixQualities.h"
#include "settings/CINI.h"
#include "settings/RestartProtocol.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct StationConfig {
    // A trial's time limit: 1 s to a day.
    static constexpr int kDefaultFixTimeout = 45;
    static constexpr int kMaxFixTimeout = 86400;
    static bool UsableFixTimeout(int seconds) { return seconds >= 1 && seconds <= kMaxFixTimeout; }

    int testTimes = 1;
    int fixTimeout = kDefaultFixTimeout;
    // Config.ini's FixTimeout when it was not usable and the default was
    // taken in its place; never written.
    std::optional<int> refusedFixTimeout;
    int startType = 2;
    // List positions of the GPS, Main and PAIR ports, and their names.
    std::array<int, 3> portIndex = {0, 1, 2};
    // A name read from the file; none when a file from before names were
    // kept has no key, or an empty one.
    std::array<std::optional<std::string>, 3> portName;
    int gpsBaudIndex = 0;
    int mainBaudIndex = 0;
    int gpsBaud = 115200;
    int mainBaud = 115200;
    int model = 0;
    int rfType = 0;
    bool saveLog = true;
    std::string jobId = "Periodic";
    // "ALL" or "GP"; none when the file has no such key.
    std::optional<std::string> talkers;

    // The restart protocol's key; none when the file has no such key (SiRF).
    std::optional<std::string> restart;
    // The Custom protocol's texts, warm, cold and hot.
    vantrel::CustomRestart restartTexts;
    // "1,2,4": the GGA qualities that count as a fix; none: the model's own.
    std::optional<std::string> fixQualities;
    // What a module's record names as its station and operator; empty: the
    // host's name and the login name.
    std::string stationName;
    std::string operatorName;
    // The line's results server: a libpq connection URI or service=NAME;
    // none when the file has no such key (no server: nothing is sent). Never
    // a password: the station refuses one (see ResultsServer.h).
    std::optional<std::string> resultsServer;

    // Whether the receiver reads every system's talkers.
    bool AllTalkers() const { return talkers == "ALL"; }
    // Every system's talkers or GP alone; a file without the key is written
    // without it until every talker is chosen.
    static void ChooseTalkers(StationConfig& config, bool all);
    // The protocol that restarts a module of another make; SiRF for a key
    // the table does not know.
    const vantrel::RestartProtocol& Protocol() const;
    // A protocol by its key; a file without the key is written without it
    // until another protocol than SiRF is chosen.
    static void ChooseRestart(StationConfig& config, const std::string& key);
    // The qualities set, else the model's own: 1 to 5 for a module of
    // another make (it may be an RTK receiver), 1 and 2 for the others.
    vantrel::FixQualities Qualities() const;
    // Whether the start-type list offers HOT: for the RX30, and for a module
    // of another make whose protocol has a hot start.
    bool OffersHotStart() const;

    // Where a stored port stands in the list offered now: a stored name
    // wins over the stored position, so that a port plugged in or taken
    // away does not shift the choice to another; a name that the list lacks
    // selects nothing (-1) and is `missing`. Without a name the position
    // holds, as before names were kept.
    struct PortChoice {
        int index = -1;
        bool missing = false;
    };
    static PortChoice ChoosePort(const std::vector<std::string>& list, int storedIndex, const std::string& storedName);

    static StationConfig Read(const CINI& ini);
    // Whether the file now holds every value.
    bool Write(const CINI& ini) const;
};

} // namespace vantrel
