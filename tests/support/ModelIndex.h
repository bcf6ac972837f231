#pragma once
// A model's index, as Config.ini and the settings record keep it, looked up by
// its name in the model table; -1 for a name the table does not hold.
#include "settings/ModuleModel.h"

#include <string_view>

namespace vantrel {

inline int ModelIndex(std::string_view name)
{
    const ModuleModel* model = ModuleModel::Named(name);
    return model ? model->index : -1;
}

} // namespace vantrel
