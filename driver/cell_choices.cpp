#include "driver/cell_choices.h"

#include "driver/rc_cell.h"

namespace kurvo {
namespace {

double parameter(const CellChoice& chosen, const std::string& key)
{
    for (const CellParameter& p : chosen.parameters)
        if (p.key == key) return p.value;
    return 0.0;
}

}  // namespace

std::vector<CellChoice> cell_choices()
{
    // With the factory sweep of +-1 V at 0.2 V/s the RC cell gives a tilted
    // loop of about +-1.5 V on input 1: 1 V from the resistor, 0.5 V from
    // the capacitor.
    return {
        {"RC", "ダミーセル (RC 並列)",
         {{"Resistance", "抵抗", "kΩ", 10.0, 0.1, 10000.0},
          {"Capacitance", "容量", "µF", 250.0, 0.0, 100000.0}}},
    };
}

std::unique_ptr<Cell> make_cell(const CellChoice& chosen)
{
    return std::make_unique<RcCell>(parameter(chosen, "Resistance") * 1.0e3,
                                    parameter(chosen, "Capacitance") * 1.0e-6);
}

}  // namespace kurvo
