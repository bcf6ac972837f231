#include "res/StringTable.h"

#include "res/resource.h"

namespace vantrel {

std::string LoadResString(int id)
{
    switch (id) {
    case IDS_ABOUTBOX:
        return "关于 Vantrel(&A)...";
    default:
        return {};
    }
}

} // namespace vantrel
