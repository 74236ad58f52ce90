#pragma once

#include <string>

namespace kurvo {

// Why a settings dialog's OK refuses what its form holds: the field it is
// about and the message the operator sees.
template <typename Form>
struct Refusal {
    std::string Form::*field = nullptr;
    std::string text;
};

}  // namespace kurvo
