#pragma once
// The first menu: the program's main window and the hub that opens every wizard.

#include <QMainWindow>

class TFirstMenuForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TFirstMenuForm(QWidget* parent = nullptr);
    ~TFirstMenuForm() override;

    static QString ProgramTitle();
};
