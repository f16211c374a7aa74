#pragma once

class QWidget;

namespace Quorvel {

// Makes Tab move through the controls under root in the order their layouts show them, top to
// bottom and leading to trailing, whenever they were created.
void chainTabOrderByLayout(QWidget *root);

} // namespace Quorvel
