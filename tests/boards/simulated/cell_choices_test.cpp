#include "boards/simulated/cell_choices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace kurvo {
namespace {

TEST(CellChoicesTest, EveryChoiceHasLabelledValuesWithinTheirLimits)
{
    const std::vector<CellChoice> choices = cell_choices();
    std::vector<std::string> keys;
    for (const CellChoice& choice : choices) {
        keys.push_back(choice.key);
        EXPECT_FALSE(choice.label.empty()) << choice.key;
        std::set<std::string> parameter_keys;
        for (const CellParameter& p : choice.parameters) {
            EXPECT_TRUE(parameter_keys.insert(p.key).second) << choice.key << " " << p.key;
            EXPECT_FALSE(p.label.empty()) << p.key;
            EXPECT_LE(p.minimum, p.value) << choice.key << " " << p.key;
            EXPECT_LE(p.value, p.maximum) << choice.key << " " << p.key;
        }
        EXPECT_GT(parameter_value(choice, "CurrentRange"), 0.0) << choice.key;
        EXPECT_GT(parameter_value(choice, "AcRange"), 0.0) << choice.key;
    }
    // The reversible couple is the factory choice.
    EXPECT_EQ(keys, (std::vector<std::string>{"reversible", "RC", "quasi-reversible",
                                              "irreversible"}));
    EXPECT_EQ(find_cell_choice(choices, "RC"), &choices[1]);
    EXPECT_EQ(find_cell_choice(choices, "none"), nullptr);
    EXPECT_EQ(parameter_value(choices[0], "no such key"), 0.0);
}

// The ranges are the instrument's: a cell of another kind takes them over,
// and nothing else, whatever keys the two share.
TEST(CellChoicesTest, AnotherCellKeepsOnlyTheRanges)
{
    const std::vector<CellChoice> choices = cell_choices();
    CellChoice configured = *find_cell_choice(choices, "RC");
    for (CellParameter& p : configured.parameters) p.value = p.minimum;
    for (const CellChoice& other : choices) {
        const CellChoice taken = with_ranges_of(configured, other);
        EXPECT_EQ(taken.key, other.key);
        ASSERT_EQ(taken.parameters.size(), other.parameters.size());
        for (std::size_t i = 0; i < taken.parameters.size(); ++i) {
            const std::string& key = taken.parameters[i].key;
            const bool range = key == "CurrentRange" || key == "AcRange";
            EXPECT_EQ(taken.parameters[i].value,
                      range ? parameter_value(configured, key) : other.parameters[i].value)
                << other.key << " " << key;
        }
    }
}

TEST(CellChoicesTest, EachChoiceMakesItsCellAndInstrument)
{
    const std::vector<CellChoice> choices = cell_choices();
    // The dummy: 10 kOhm parallel to 250 uF.
    const auto dummy = make_cell(*find_cell_choice(choices, "RC"), 1.0e-3);
    EXPECT_DOUBLE_EQ(dummy->admittance(2.0).real(), 1.0e-4);
    EXPECT_DOUBLE_EQ(dummy->admittance(2.0).imag(), 2.0 * 250.0e-6);
    // The couples: only the reduced form in the solution, so at 0 V, well
    // below the formal potential, next to no current flows (a trace of it is
    // oxidised to the equilibrium ratio); past the formal potential it is
    // oxidised, the anodic current positive.
    for (const char* key : {"reversible", "quasi-reversible", "irreversible"}) {
        const auto cell = make_cell(*find_cell_choice(choices, key), 1.0e-3);
        EXPECT_LT(std::abs(cell->advance(0.0, 0.0, 1.0e-3)), 1.0e-6) << key;
        double current = 0.0;
        for (int n = 0; n < 100; ++n) current = cell->advance(1.0, 1.0, 1.0e-3);
        EXPECT_GT(current, 1.0e-6) << key;
    }
    const Potentiostat instrument = make_potentiostat(choices.front());
    EXPECT_DOUBLE_EQ(instrument.current_output_v(100.0e-6), 1.0);
}

}  // namespace
}  // namespace kurvo
