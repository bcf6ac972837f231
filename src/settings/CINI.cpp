#include "settings/CINI.h"

#include "settings/PrivateProfile.h"
#include "platform/Utf8Path.h"

#include <charconv>
#include <cctype>
#include <filesystem>
#include <system_error>

using vantrel::PrivateProfile;
using vantrel::Utf8Path;

namespace {

// Texts longer than this are cut on reading.
constexpr std::size_t kMaxStringChars = 254;
// A stored double is read as at most this many characters.
constexpr std::size_t kMaxDoubleChars = 31;

// Doubles are stored with two decimals and a '.' whatever the process
// locale, so that the file reads the same on every machine.
std::string FormatDouble(double value)
{
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return error == std::errc() ? std::string(buffer, end) : std::string("0.00");
}

// Like atof: leading blanks, an optional sign and the longest number that
// follows; no number gives 0. Locale-independent, as FormatDouble.
double ParseDouble(const std::string& text)
{
    const char* first = text.c_str();
    const char* last = first + text.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first))) {
        ++first;
    }
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '+' || *first == '-')) {
        ++first;
    }
    if (first != last && (*first == '+' || *first == '-')) {
        return 0.0; // a second sign is no number
    }
    double value = 0.0;
    if (std::from_chars(first, last, value).ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

} // namespace

bool CINI::SetFile(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    if (error) {
        m_strPath.clear();
        return false;
    }
    const std::u8string utf8 = directory.u8string();
    m_strPath.assign(utf8.begin(), utf8.end());
    m_strPath.append(1, static_cast<char>(std::filesystem::path::preferred_separator)).append(name);
    return true;
}

std::string CINI::Problem() const
{
    return m_strPath.empty() ? std::string() : PrivateProfile(Utf8Path(m_strPath)).Problem();
}

int CINI::GetInt(const std::string& section, const std::string& key, int defaultValue) const
{
    return PrivateProfile(Utf8Path(m_strPath)).GetInt(section, key, defaultValue);
}

bool CINI::GetBool(const std::string& section, const std::string& key, bool defaultValue) const
{
    return GetInt(section, key, defaultValue ? 1 : 0) > 0;
}

double CINI::GetDouble(const std::string& section, const std::string& key, double defaultValue) const
{
    return ParseDouble(PrivateProfile(Utf8Path(m_strPath)).GetString(section, key, FormatDouble(defaultValue), kMaxDoubleChars));
}

std::string CINI::GetString(const std::string& section, const std::string& key, const std::string& defaultValue) const
{
    return PrivateProfile(Utf8Path(m_strPath)).GetString(section, key, defaultValue, kMaxStringChars);
}

bool CINI::WriteInt(const std::string& section, const std::string& key, int value) const
{
    return WriteString(section, key, std::to_string(value));
}

bool CINI::WriteBool(const std::string& section, const std::string& key, bool value) const
{
    return WriteString(section, key, value ? "1" : "0");
}

bool CINI::WriteDouble(const std::string& section, const std::string& key, double value) const
{
    return WriteString(section, key, FormatDouble(value));
}

bool CINI::WriteString(const std::string& section, const std::string& key, const std::string& value) const
{
    return PrivateProfile(Utf8Path(m_strPath)).WriteString(section, key, value);
}

bool CINI::WriteStrings(const std::string& section,
                        const std::vector<std::pair<std::string, std::string>>& values) const
{
    return PrivateProfile(Utf8Path(m_strPath)).WriteStrings(section, values);
}
