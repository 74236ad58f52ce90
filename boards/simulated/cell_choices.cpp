#include "boards/simulated/cell_choices.h"

#include "boards/simulated/diffusion_cell.h"
#include "boards/simulated/rc_cell.h"

namespace kurvo {
namespace {

constexpr double kMicro = 1.0e-6;
// The values of the instrument rather than of the cell.
constexpr const char* kRangeKeys[] = {"CurrentRange", "AcRange"};

// The instrument ranges, in microamperes per volt of output.
std::vector<CellParameter> with_ranges(std::vector<CellParameter> parameters, double current,
                                       double ac)
{
    parameters.push_back({"CurrentRange", "電流レンジ", "µA/V", current, 0.001, 1.0e6});
    parameters.push_back({"AcRange", "交流振幅レンジ", "µA/V", ac, 0.001, 1.0e6});
    return parameters;
}

// A ferrocyanide-like solution, 5 mmol/L of the reduced form, at a 3 mm
// disc: on the factory sweep (0.2 V/s) its peaks are about 110 uA, about
// 1.1 V on the 100 uA/V range.
std::vector<CellParameter> couple(double k0_cm_s)
{
    return with_ranges(
        {
            {"FormalPotential", "式量電位", "V", 0.22, -5.0, 5.0},
            {"RateConstant", "標準速度定数", "cm/s", k0_cm_s, 0.0, 1.0e4},
            {"TransferCoefficient", "移動係数", "", 0.5, 0.0, 1.0},
            {"DiffusionO", "拡散係数 (酸化体)", "cm²/s", 7.6e-6, 1.0e-8, 1.0e-3},
            {"DiffusionR", "拡散係数 (還元体)", "cm²/s", 6.5e-6, 1.0e-8, 1.0e-3},
            {"BulkO", "濃度 (酸化体)", "mmol/L", 0.0, 0.0, 1000.0},
            {"BulkR", "濃度 (還元体)", "mmol/L", 5.0, 0.0, 1000.0},
            {"Area", "電極面積", "cm²", 0.0707, 1.0e-6, 100.0},
            {"Temperature", "温度", "K", 298.15, 200.0, 400.0},
            {"DoubleLayer", "電気二重層容量", "µF", 1.4, 0.0, 1.0e6},
            {"Resistance", "溶液抵抗", "Ω", 10.0, 0.0, 1.0e6},
        },
        100.0, 50.0);
}

}  // namespace

std::vector<CellChoice> cell_choices()
{
    return {
        // Fast electron transfer: the peaks some 60 mV apart.
        {"reversible", "可逆系 (フェロシアン化物)", couple(1.0)},
        // With the factory sweep of +-1 V at 0.2 V/s a tilted loop of about
        // +-1.5 V on input 1: 1 V from the resistor, 0.5 V from the capacitor.
        {"RC", "ダミーセル (RC 並列)",
         with_ranges({{"Resistance", "抵抗", "kΩ", 10.0, 0.1, 10000.0},
                      {"Capacitance", "容量", "µF", 250.0, 0.0, 100000.0}},
                     100.0, 100.0)},
        // At 0.2 V/s the kinetic parameter is about 0.4: some 120 mV apart.
        {"quasi-reversible", "準可逆系", couple(5.0e-3)},
        // Slow electron transfer: the peaks lie some 0.35 V either side of
        // the formal potential, still inside the factory window.
        {"irreversible", "非可逆系", couple(1.0e-5)},
    };
}

const CellChoice* find_cell_choice(const std::vector<CellChoice>& choices, std::string_view key)
{
    for (const CellChoice& choice : choices) {
        if (choice.key == key) return &choice;
    }
    return nullptr;
}

CellChoice with_ranges_of(const CellChoice& configured, const CellChoice& other)
{
    CellChoice cell = other;
    for (CellParameter& p : cell.parameters) {
        for (const CellParameter& kept : configured.parameters) {
            for (const char* key : kRangeKeys) {
                if (p.key == key && kept.key == key) p.value = kept.value;
            }
        }
    }
    return cell;
}

double parameter_value(const CellChoice& chosen, std::string_view key)
{
    for (const CellParameter& p : chosen.parameters) {
        if (p.key == key) return p.value;
    }
    return 0.0;
}

RedoxCouple redox_couple(const CellChoice& chosen)
{
    const auto value = [&](std::string_view key) { return parameter_value(chosen, key); };
    RedoxCouple c;
    c.formal_potential_v = value("FormalPotential");
    c.rate_constant_cm_s = value("RateConstant");
    c.transfer_coefficient = value("TransferCoefficient");
    c.diffusion_o_cm2_s = value("DiffusionO");
    c.diffusion_r_cm2_s = value("DiffusionR");
    c.bulk_o_mm = value("BulkO");
    c.bulk_r_mm = value("BulkR");
    c.area_cm2 = value("Area");
    c.temperature_k = value("Temperature");
    c.double_layer_f = value("DoubleLayer") * kMicro;
    c.resistance_ohm = value("Resistance");
    return c;
}

std::unique_ptr<Cell> make_cell(const CellChoice& chosen, double tick_s)
{
    const auto value = [&](std::string_view key) { return parameter_value(chosen, key); };
    if (chosen.key == "RC") {
        return std::make_unique<RcCell>(value("Resistance") * 1.0e3,
                                        value("Capacitance") * kMicro);
    }
    return std::make_unique<DiffusionCell>(redox_couple(chosen), tick_s);
}

Potentiostat make_potentiostat(const CellChoice& chosen)
{
    return Potentiostat(parameter_value(chosen, "CurrentRange") * kMicro,
                        parameter_value(chosen, "AcRange") * kMicro);
}

}  // namespace kurvo
