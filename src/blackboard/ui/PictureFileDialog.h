#pragma once
// The open-picture dialog of the blackboard editors, in which the user chooses the
// picture pasted into a blackboard.

#include <QString>

class QWidget;

// Asks for a JPEG, bitmap or PNG picture, starting in startFolder: the chosen path,
// empty when cancelled. The caller marks itself with a TDialogScope around the call.
QString ChoosePictureFile(QWidget* parent, const QString& startFolder);
