#pragma once

#include <string>

#include <QString>

namespace kurvo::shell {

// The core's UTF-8 text as Qt holds it.
inline QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace kurvo::shell
