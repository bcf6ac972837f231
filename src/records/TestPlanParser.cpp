#include "records/TestPlanParser.h"

#include "records/PlanMeasurement.h"
#include "stats/NumberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <span>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

using Entry = PrivateProfile::Entry;

// The first thing wrong with the file: on a line, or (line 0) in the whole.
struct Refusal {
    std::size_t line;
    std::string what;
};

// Being noreturn, it lets callers use a pointer or optional right after their check, and lets
// StartTypeOf and CompareOf end without a return. Only Parse catches what it throws.
[[noreturn]] void Refuse(std::size_t line, std::string what)
{
    throw Refusal{line, std::move(what)};
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

std::string FirstOn(std::size_t line)
{
    return " (the first is on line " + std::to_string(line) + ")";
}

// Texts of unequal length never match. The characters are taken as unsigned char because
// std::tolower is undefined for the negative values a plain char may hold.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// The spellings here are the ones AddKey stores and Section::Key looks for. A name added to a list
// is accepted in the file from then on, but has no effect until PlanOf or LimitOf asks for it.
constexpr std::array<std::string_view, 7> kPlanKeys = {
    "Name", "Version", "AskSerial", "SerialPattern", "KeepCapture", "ReferenceLatitude", "ReferenceLongitude"};
constexpr std::array<std::string_view, 7> kLimitKeys = {"Measurement", "Start", "Operator", "Low",
                                                        "High",        "Marginal", "Unit"};
constexpr std::string_view kLimitPrefix = "Limit.";

// A section's key lines under the names the keys above spell them.
struct Section {
    std::size_t line = 0;
    std::string title; // "[Plan]", "[Limit.ColdP95]"
    std::string name;  // a limit's NAME
    // Views one of the constexpr arrays above, which outlive any Section.
    std::span<const std::string_view> known;
    std::vector<Entry> keys;

    // An exact comparison is enough, since AddKey has already put the key in its listed spelling.
    // Null means the key is absent; a key written with an empty value is still found. The pointer
    // holds only as long as `keys` does not change.
    const Entry* Key(std::string_view key) const
    {
        const auto found = std::ranges::find(keys, key, &Entry::key);
        return found == keys.end() ? nullptr : &*found;
    }
};

struct Sections {
    std::optional<Section> plan;
    std::vector<Section> limits;
};

// The plan's own examples end lines with comments: a ';' that starts the
// value or follows a blank ends it.
std::string WithoutComment(const std::string& value)
{
    // "45 ; seconds" is cut at the ';' after the blank and trimmed to "45". In "a;b ; c" the first
    // ';' follows a letter and is passed over, the second cuts, and "a;b" is left.
    for (std::size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at + 1)) {
        if (at == 0 || value[at - 1] == ' ' || value[at - 1] == '\t') {
            std::string kept = value.substr(0, at);
            kept.erase(kept.find_last_not_of(" \t") + 1); // npos + 1: nothing is kept
            return kept;
        }
    }
    return value;
}

// The duplicate check uses the listed spelling, so "name" after "Name" counts as given twice. Up
// to that point messages quote the key as the file has it; once stored, the key carries the listed
// spelling and a value without its comment.
void AddKey(Section& section, Entry entry)
{
    const auto known =
        std::ranges::find_if(section.known, [&](std::string_view name) { return EqualNoCase(name, entry.key); });
    if (known == section.known.end())
        Refuse(entry.line, "unknown key " + Quoted(entry.key) + " in " + section.title);
    if (const Entry* first = section.Key(*known))
        Refuse(entry.line, std::string(*known) + " is given twice in " + section.title + FirstOn(first->line));
    entry.key = *known;
    entry.value = WithoutComment(entry.value);
    section.keys.push_back(std::move(entry));
}

// Starts the section a header names and returns it for the key lines that follow. The reference is
// good only until the next call, because adding a limit may move the earlier ones in the vector.
Section& Open(Sections& sections, const Entry& header)
{
    const std::string title = "[" + header.section + "]";
    if (EqualNoCase(header.section, "Plan")) {
        if (sections.plan)
            Refuse(header.line, "a second [Plan] section" + FirstOn(sections.plan->line));
        sections.plan = Section{header.line, title, {}, kPlanKeys, {}};
        return *sections.plan;
    }
    const std::string_view section = header.section;
    // substr stops at the end of a shorter text, so "Lim" is compared as it is and refused as
    // unknown.
    if (!EqualNoCase(section.substr(0, kLimitPrefix.size()), kLimitPrefix))
        Refuse(header.line, "unknown section " + title + ", not [Plan] or [Limit.NAME]");
    const std::string name(section.substr(kLimitPrefix.size()));
    if (name.empty())
        Refuse(header.line, "a limit without a name: " + title);
    // Names are compared without regard to case: [Limit.coldp95] after [Limit.ColdP95] is a second
    // section of that name.
    for (const Section& limit : sections.limits)
        if (EqualNoCase(limit.name, name))
            Refuse(header.line, "a second " + title + " section" + FirstOn(limit.line));
    sections.limits.push_back(Section{header.line, title, name, kLimitKeys, {}});
    return sections.limits.back();
}

// `current` is null until the first header, which is how a key line above any section is noticed.
// It is set anew at each header, so it never outlasts a move of the limits vector.
Sections Group(const std::vector<Entry>& entries)
{
    Sections sections;
    Section* current = nullptr;
    for (const Entry& entry : entries) {
        if (entry.kind == Entry::Kind::Other)
            Refuse(entry.line, "neither a [section] nor a key=value line");
        if (entry.kind == Entry::Kind::Section)
            current = &Open(sections, entry);
        else if (!current)
            Refuse(entry.line, Quoted(entry.key) + " is outside any section");
        else
            AddKey(*current, entry);
    }
    return sections;
}

double Number(const Entry& entry)
{
    const std::optional<double> number = NumberText::Parse(entry.value);
    if (!number)
        Refuse(entry.line, entry.key + " is not a number: " + Quoted(entry.value));
    return *number;
}

// An absent key means false, but a key that is there must say 0 or 1: "AskSerial=" with nothing
// after it is refused.
bool Flag(const Section& section, std::string_view key)
{
    const Entry* entry = section.Key(key);
    if (!entry)
        return false;
    if (entry->value != "0" && entry->value != "1")
        Refuse(entry->line, entry->key + " is not 0 or 1: " + Quoted(entry->value));
    return entry->value == "1";
}

// The expression is compiled only to see whether it is valid; the plan keeps the text. The comment
// has been cut off by then, so a pattern cannot contain a blank followed by ';'.
std::string SerialPattern(const Section& section)
{
    const Entry* entry = section.Key("SerialPattern");
    if (!entry)
        return {};
    try {
        std::regex(entry->value, std::regex::ECMAScript);
    } catch (const std::regex_error&) {
        Refuse(entry->line, "SerialPattern is not a regular expression: " + Quoted(entry->value));
    }
    return entry->value;
}

// The bounds themselves are allowed: with a bound of 90, both 90 and -90 pass and 90.5 is refused.
double Coordinate(const Entry& entry, double bound)
{
    const double value = Number(entry);
    if (value < -bound || value > bound)
        Refuse(entry.line,
               entry.key + " " + entry.value + " is beyond +-" + NumberText::Shortest(bound) + " degrees");
    return value;
}

// With only one of the two keys the refusal points at the line of the one given and names the one
// lacking. When both are out of range, latitude is told, as it is read first.
std::optional<GeoPosition> Reference(const Section& section)
{
    const Entry* latitude = section.Key("ReferenceLatitude");
    const Entry* longitude = section.Key("ReferenceLongitude");
    if (!latitude && !longitude)
        return std::nullopt;
    if (!latitude || !longitude) {
        const Entry* given = latitude ? latitude : longitude;
        Refuse(given->line, given->key + " without " + (latitude ? "ReferenceLongitude" : "ReferenceLatitude"));
    }
    return GeoPosition{Coordinate(*latitude, 90), Coordinate(*longitude, 180), std::nullopt};
}

// "Name=; later" is refused like a missing Name, since nothing is left once the comment is cut.
// Either way the refusal points at the section's header line.
TestPlan PlanOf(const Section& section)
{
    TestPlan plan;
    const Entry* name = section.Key("Name");
    if (!name || name->value.empty())
        Refuse(section.line, "[Plan] has no Name");
    plan.name = name->value;
    if (const Entry* version = section.Key("Version"))
        plan.version = version->value;
    plan.askSerial = Flag(section, "AskSerial");
    plan.serialPattern = SerialPattern(section);
    plan.keepCapture = Flag(section, "KeepCapture");
    plan.reference = Reference(section);
    return plan;
}

// For a key that must be there; without it the refusal can only point at the section's header. An
// empty value passes here and is left to the caller to judge.
const Entry& Required(const Section& section, std::string_view key)
{
    const Entry* entry = section.Key(key);
    if (!entry)
        Refuse(section.line, section.title + " has no " + std::string(key));
    return *entry;
}

// `plan` must already hold its reference, or a measurement that needs one would be refused
// wrongly.
const PlanMeasurement& MeasurementOf(const Section& section, const TestPlan& plan)
{
    const Entry& entry = Required(section, "Measurement");
    const PlanMeasurement* measurement = PlanMeasurement::Find(entry.value);
    if (!measurement)
        Refuse(entry.line, "unknown measurement " + Quoted(entry.value));
    if (measurement->needsReference && !plan.reference)
        Refuse(entry.line, entry.value + " needs ReferenceLatitude and ReferenceLongitude in [Plan]");
    return *measurement;
}

// Gives the form a run's startType has, whatever the case in the file: "cold" becomes "Cold
// Start". No Start key gives an empty text, meaning every run, while a key with an empty value is
// refused.
std::string StartTypeOf(const Section& section)
{
    const Entry* entry = section.Key("Start");
    if (!entry)
        return {};
    for (const char* start : {"Warm", "Cold", "Hot"})
        if (EqualNoCase(entry->value, start))
            return std::string(start) + " Start";
    Refuse(entry->line, "unknown Start " + Quoted(entry->value) + ", not Warm, Cold or Hot");
}

Limit::Compare CompareOf(const Entry& entry)
{
    if (entry.value == "<=")
        return Limit::Compare::AtMost;
    if (entry.value == ">=")
        return Limit::Compare::AtLeast;
    if (EqualNoCase(entry.value, "in"))
        return Limit::Compare::Within;
    Refuse(entry.line, "unknown Operator " + Quoted(entry.value) + ", not <=, >= or in");
}

// The bound `key`, unless the operator has no use for it.
std::optional<double> Bound(const Section& section, std::string_view key, bool used, const Entry& compare)
{
    const Entry* entry = section.Key(key);
    if (!entry)
        return std::nullopt;
    // A bound the operator would ignore is refused, so that nobody believes a Low beside "<=" is
    // being judged.
    if (!used)
        Refuse(entry->line, entry->key + " does not go with Operator " + compare.value);
    return Number(*entry);
}

// "<=" uses High alone, ">=" Low alone, and "in" both. The operator has to be read first, as it
// decides which bounds are required and which are refused.
void ReadBounds(const Section& section, Limit& limit)
{
    const Entry& compare = Required(section, "Operator");
    limit.compare = CompareOf(compare);
    const bool usesLow = limit.compare != Limit::Compare::AtMost;
    const bool usesHigh = limit.compare != Limit::Compare::AtLeast;
    // A missing bound is told before one too many: "<=" with a Low alone
    // most likely lacks its High.
    for (const auto& [key, used] : {std::pair{"Low", usesLow}, std::pair{"High", usesHigh}})
        if (used && !section.Key(key))
            Refuse(compare.line, "Operator " + compare.value + " needs " + key);
    limit.low = Bound(section, "Low", usesLow, compare);
    limit.high = Bound(section, "High", usesHigh, compare);
    // Equal bounds are allowed: Low=5 with High=5 leaves exactly one value.
    if (limit.low && limit.high && *limit.low > *limit.high) {
        const Entry& low = *section.Key("Low");
        Refuse(low.line, "Low " + low.value + " is above High " + section.Key("High")->value);
    }
    if (const Entry* marginal = section.Key("Marginal")) {
        limit.marginal = Number(*marginal);
        if (limit.marginal < 0)
            Refuse(marginal->line, "Marginal " + marginal->value + " is negative");
    }
}

// Name, measurement and unit are filled in from the section and the measurement found, so the
// limit has its unit even when the file gives none.
PlanLimit LimitOf(const Section& section, const TestPlan& plan)
{
    PlanLimit planLimit;
    Limit& limit = planLimit.limit;
    const PlanMeasurement& measurement = MeasurementOf(section, plan);
    limit.name = section.name;
    limit.measurement = measurement.name;
    limit.unit = measurement.unit;
    // A unit is there to be checked, never converted: a limit written in
    // another unit than its measurement's would judge by a wrong figure.
    const Entry* unit = section.Key("Unit");
    // The comparison is exact, including case; an empty Unit counts as none given.
    if (unit && !unit->value.empty() && unit->value != measurement.unit)
        Refuse(unit->line,
               std::string(measurement.name) + " is in " + measurement.unit + ", not " + Quoted(unit->value));
    planLimit.startType = StartTypeOf(section);
    ReadBounds(section, limit);
    return planLimit;
}

// As grouping is complete by now, a limit section may stand above [Plan] in the file and still see
// its reference. The limits keep the file's order.
TestPlan Build(const Sections& sections)
{
    if (!sections.plan)
        Refuse(0, "no [Plan] section");
    TestPlan plan = PlanOf(*sections.plan);
    for (const Section& limit : sections.limits)
        plan.limits.push_back(LimitOf(limit, plan));
    return plan;
}

} // namespace

TestPlanLoad TestPlanParser::Parse(const std::vector<PrivateProfile::Entry>& entries, const std::string& fileName)
{
    try {
        return {Build(Group(entries)), {}};
    } catch (const Refusal& refusal) {
        const std::string where = refusal.line ? fileName + " line " + std::to_string(refusal.line) : fileName;
        return {std::nullopt, where + ": " + refusal.what};
    }
}

} // namespace vantrel
