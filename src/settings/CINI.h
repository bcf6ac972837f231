#pragma once
// Accessor of one configuration file in the private-profile format. The
// station points it at a file of the current working directory with SetFile
// before each use (Config.ini, or the runner's configuration file) and then
// reads and writes keys; every call goes to the file at once.
#include <string>
#include <utility>
#include <vector>

class CINI {
public:
    CINI() = default;
    virtual ~CINI() = default;

    // Points the accessor at `name` in the current working directory, read
    // afresh at each call. False (and an empty path, on which reads give
    // their defaults and writes fail) when the directory cannot be read.
    bool SetFile(const std::string& name);
    // Points the accessor at the file `path`, wherever it is. Paths are
    // UTF-8 text on every system.
    void SetPath(std::string path) { m_strPath = std::move(path); }
    const std::string& GetPath() const { return m_strPath; }

    // Why the file is there but cannot be read; empty when it reads or is
    // missing. Reads of such a file give their defaults, writes fail.
    std::string Problem() const;

    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    // True when the integer stored is greater than 0.
    bool GetBool(const std::string& section, const std::string& key, bool defaultValue) const;
    // The stored text converted like atof (leading number, else 0); the
    // default counts as stored with two decimals, as WriteDouble stores.
    double GetDouble(const std::string& section, const std::string& key, double defaultValue) const;
    // At most 254 characters of the stored text.
    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) const;

    // Each write returns whether the file now holds the value.
    bool WriteInt(const std::string& section, const std::string& key, int value) const;
    bool WriteBool(const std::string& section, const std::string& key, bool value) const; // "1" or "0"
    bool WriteDouble(const std::string& section, const std::string& key, double value) const; // two decimals
    bool WriteString(const std::string& section, const std::string& key, const std::string& value) const;
    // Writes every key, in order, with one rewrite of the file: whether the
    // file now holds all of them (else it is left as it was).
    bool WriteStrings(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values) const;

private:
    std::string m_strPath;
};
