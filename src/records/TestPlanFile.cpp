#include "records/TestPlanFile.h"

#include "records/TestPlanParser.h"
#include "settings/PrivateProfile.h"

namespace vantrel {

TestPlanLoad TestPlanFile::InFolder(const std::filesystem::path& folder)
{
    return Read(folder / kName, false);
}

TestPlanLoad TestPlanFile::Named(const std::filesystem::path& file)
{
    return Read(file, true);
}

TestPlanLoad TestPlanFile::Read(const std::filesystem::path& file, bool mustExist)
{
    const std::u8string utf8 = file.filename().u8string();
    const std::string name(utf8.begin(), utf8.end());
    const PrivateProfile profile(file);
    const auto entries = profile.Entries();
    if (entries)
        return TestPlanParser::Parse(*entries, name);
    // Not read: missing, or there and unreadable (a directory, too large,
    // no permission), which is never taken for a missing plan.
    const std::string problem = profile.Problem();
    if (problem.empty() && !mustExist)
        return {};
    return {std::nullopt, name + ": " + (problem.empty() ? "no such file" : problem)};
}

} // namespace vantrel
