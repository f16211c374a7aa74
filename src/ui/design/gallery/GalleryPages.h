#pragma once

#include <QWidget>

namespace Quorvel::Gallery {

// Each page is a plain widget tree; states that need input (hover, press) are put in place once
// the page is shown.
QWidget *componentsPage();
QWidget *symbolsPage();
QWidget *logosPage();
// Every stock control, on the window and on a card.
QWidget *controlsPage();

// Presses, hovers and switches whatever the page marked for it, then waits for the motion to end.
void settle(QWidget *page);

} // namespace Quorvel::Gallery
