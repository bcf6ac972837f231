/*
 * Refuses a serial by the first rule it breaks: absence, then length, then the plan's pattern.
 */
#include "records/SerialNumber.h"

#include <regex>

namespace vantrel {

std::string SerialNumber::Refusal(const std::string& serial, const TestPlan& plan)
{
    if (serial.empty())
        return plan.askSerial ? "The plan asks for the module's serial number; none was given." : "";
    // Checked before the pattern, so the matcher gets at most kMaxBytes bytes.
    if (serial.size() > kMaxBytes)
        return "The serial number is longer than " + std::to_string(kMaxBytes) + " bytes.";
    if (plan.serialPattern.empty())
        return {};
    try {
        // The pattern is compiled at each call, so a malformed one throws here too and the serial
        // is refused.
        if (std::regex_match(serial, std::regex(plan.serialPattern, std::regex::ECMAScript)))
            return {};
        return "The serial number does not match the plan's pattern " + plan.serialPattern + ".";
    } catch (const std::regex_error&) {
        // A pattern that backtracks beyond what the library allows.
        return "The serial number could not be checked against the plan's pattern " + plan.serialPattern + ".";
    }
}

} // namespace vantrel
