// The yardstick of the start-up benchmark: a bare Qt Widgets window of the first menu's
// size, nothing else. Writes "painted" to the standard output once its first paint is
// done, as the program does with TOVELINCONNECT2020_REPORT_FIRST_PAINT set.

#include <QApplication>
#include <QWidget>
#include <cstdio>

namespace {

class TFirstPaintReport : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [] { std::fputs("painted\n", stdout), std::fflush(stdout); }, Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt"));
    window.resize(1024, 700);
    TFirstPaintReport report;
    window.installEventFilter(&report);
    window.show();
    return app.exec();
}
