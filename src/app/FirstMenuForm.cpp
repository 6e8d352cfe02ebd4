#include "app/FirstMenuForm.h"

TFirstMenuForm::TFirstMenuForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TFirstMenuForm"));
    setWindowTitle(ProgramTitle());
    resize(800, 600);
}

TFirstMenuForm::~TFirstMenuForm() = default;

QString TFirstMenuForm::ProgramTitle() { return QStringLiteral("TovelinConnect2020 for 工事黒板"); }
