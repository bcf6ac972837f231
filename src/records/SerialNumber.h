#pragma once
// The serial number of a module tested, as the operator typed or a scanner
// sent it. It is checked against the plan and then stored exactly as given,
// control characters and SQL text included: the database binds it as a
// value. Shown to people it is escaped (EscapedText), so that no byte in it
// can act on a terminal or hide in a status line.
#include "records/TestPlan.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

class SerialNumber {
public:
    static constexpr std::size_t kMaxBytes = 256;

    // Why the plan does not take `serial`, as a sentence for the operator;
    // empty when it does. An empty serial is taken unless the plan asks for
    // one; a given one must fit kMaxBytes and match the plan's pattern, if
    // any, in whole.
    static std::string Refusal(const std::string& serial, const TestPlan& plan);
};

} // namespace vantrel
