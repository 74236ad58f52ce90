#pragma once

#include <initializer_list>

#include <QRadioButton>

namespace kurvo::shell {

// Tab enters a group of option buttons at the selected one; the arrow keys
// move within the group.
inline void tab_to_selected(std::initializer_list<QRadioButton*> group)
{
    for (QRadioButton* option : group)
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace kurvo::shell
