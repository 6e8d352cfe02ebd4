#include "blackboard/ui/PictureFileDialog.h"

#include <QFileDialog>

QString ChoosePictureFile(QWidget* parent, const QString& startFolder)
{
    // The dialog shows each type with its patterns in parentheses: a name that named
    // its patterns itself would show them twice.
    return QFileDialog::getOpenFileName(parent, QString(), startFolder,
                                        QStringLiteral("すべてのファイル (*.jpg *.jpeg *.bmp *.png);;"
                                                       "JPEG イメージファイル (*.jpg *.jpeg);;ビットマップ (*.bmp)"));
}
