#pragma once
// The refusal of a number typed into a frame dialog.

#include <QString>

class QWidget;
// The message of a refused number (language text 77), with the application
// title as caption.
void ShowNumberMessage(QWidget* parent);
