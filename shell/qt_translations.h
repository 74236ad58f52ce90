#pragma once

#include <memory>

#include <QTranslator>

namespace kurvo::shell {

// Qt's own texts (the file dialogs, standard buttons, a text box's menu) in
// Japanese, as the program's are, whatever language the desktop speaks. The
// translation stays installed while the returned translator lives; null
// when Qt's Japanese translations are not installed. Call it once the
// application exists.
std::unique_ptr<QTranslator> install_japanese_qt_texts();

}  // namespace kurvo::shell
