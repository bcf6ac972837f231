/*
 * Takes NMEA sentences apart for the tests and keeps no state: one function checks framing and
 * checksum, the others work on the body split at its commas, so Name and GgaQuality build on
 * Fields and accept a sentence whose checksum is wrong.
 */
#include "sim/NmeaCheck.h"

#include "nmea/NmeaChecksum.h"

#include <cstdio>

namespace vantrel::simtest {

bool NmeaCheck::ChecksumOk(const std::string& sentence)
{
    const std::size_t star = sentence.rfind('*');
    if (sentence.empty() || sentence[0] != '$' || star == std::string::npos || star + 3 != sentence.size())
        return false;
    char expected[3];
    // %02X writes upper-case digits, so a sentence that ends in "*0a" fails where "*0A" would
    // pass.
    std::snprintf(expected, sizeof expected, "%02X", NmeaChecksum(std::string_view(sentence).substr(1, star - 1)));
    return sentence.compare(star + 1, 2, expected) == 0;
}

std::vector<std::string> NmeaCheck::Fields(const std::string& sentence)
{
    const std::size_t star = sentence.rfind('*');
    const std::string body = sentence.substr(1, star == std::string::npos ? std::string::npos : star - 1);
    std::vector<std::string> fields;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = body.find(',', pos);
        // Empty fields are kept, so "$A,,B*00" gives "A", "" and "B" and an index stays tied to
        // its place.
        fields.push_back(body.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            return fields;
        pos = comma + 1;
    }
}

std::string NmeaCheck::Name(const std::string& sentence)
{
    const auto fields = Fields(sentence);
    return fields[0].size() >= 5 ? fields[0].substr(2) : fields[0];
}

int NmeaCheck::GgaQuality(const std::string& sentence)
{
    const auto fields = Fields(sentence);
    if (fields.size() < 7 || fields[6].empty())
        return -1;
    return std::stoi(fields[6]);
}

} // namespace vantrel::simtest
