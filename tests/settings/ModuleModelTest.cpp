#include "settings/ModuleModel.h"

#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <gtest/gtest.h>

// Config.ini keeps the model as the position chosen in the settings
// dialog's list: the table and the list must agree name by name.
TEST(ModuleModel, IndexIsThePositionInTheSettingsDialogList)
{
    const ControlTemplate* list = SettingsDialogTemplate().Find(IDC_SET_MODEL);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), ModuleModel::All().size());
    for (const auto& model : ModuleModel::All()) {
        SCOPED_TRACE(model.name);
        ASSERT_GE(model.index, 0);
        ASSERT_LT(model.index, static_cast<int>(list->items.size()));
        EXPECT_EQ(list->items[static_cast<std::size_t>(model.index)], model.name);
        EXPECT_EQ(ModuleModel::OfIndex(model.index), &model);
        EXPECT_EQ(ModuleModel::Named(model.name), &model);
    }
}

TEST(ModuleModel, UnknownNumbersAndNamesFindNoModel)
{
    for (int index : {-1, 5, 1000})
        EXPECT_EQ(ModuleModel::OfIndex(index), nullptr) << index;
    EXPECT_EQ(ModuleModel::NameOf(5), "");
    for (const char* name : {"", "rx10", "RX40", "Other "})
        EXPECT_EQ(ModuleModel::Named(name), nullptr) << '"' << name << '"';
}

TEST(ModuleModel, NameListReadsAsASentence)
{
    EXPECT_EQ(ModuleModel::NameList(), "RX10, RX20, RX20MCU, RX30 or Other");
}

// Every exchange of a bring-up talks to a port the model opens.
TEST(ModuleModel, BringUpStepsUseOnlyTheModelsPorts)
{
    for (const auto& model : ModuleModel::All()) {
        SCOPED_TRACE(model.name);
        EXPECT_FALSE(model.throughRunner && !model.bringUpSteps.empty());
        for (const auto& step : model.bringUpSteps) {
            if (step.port == BringUpStep::kMainPort)
                EXPECT_TRUE(model.UsesMain()) << step.status;
            else
                EXPECT_TRUE(step.port == BringUpStep::kGpsPort || step.port == BringUpStep::kNoPort) << step.status;
        }
    }
}
