// SplitNmeaFields on any text: no fault, and every slot it fills is a piece
// of the sentence that holds no separator.
#include "nmea/NmeaField.h"

#include "FuzzWorkDir.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using vantrel::NmeaFields;
using vantrel::SplitNmeaFields;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view sentence(reinterpret_cast<const char*>(data), size);
    const NmeaFields fields = SplitNmeaFields(sentence);
    std::size_t used = 0;
    for (const std::string& field : fields) {
        FUZZ_CHECK(field.find_first_of(",*") == std::string::npos);
        FUZZ_CHECK(sentence.find(field) != std::string_view::npos);
        used += field.size();
    }
    FUZZ_CHECK(used <= size);
    return 0;
}
