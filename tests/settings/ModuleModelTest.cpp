#include "settings/ModuleModel.h"

#include <gtest/gtest.h>

using vantrel::BringUpStep;
using vantrel::ModuleModel;

// Config.ini keeps the model as the position chosen in the settings
// dialog's list, which lists the table in order.
TEST(ModuleModel, IndexIsThePositionInTheTable)
{
    const auto models = ModuleModel::All();
    for (std::size_t i = 0; i < models.size(); ++i) {
        const ModuleModel& model = models[i];
        SCOPED_TRACE(model.name);
        EXPECT_EQ(model.index, static_cast<int>(i));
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
