// The program block: the explicit start-up sequence of the program.

#include "app/FirstMenuForm.h"
#include "shell/Log.h"
#include "shell/Worker.h"
#include "shell/ui/Application.h"

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TApplication::setApplicationName(QStringLiteral("TovelinConnect2020"));

    TFirstMenuForm form;
    form.show();
    const int rc = app.exec();

    TWorker::TerminateAll(5000);
    CloseLogFile();
    return rc;
}
