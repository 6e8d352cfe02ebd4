// main() of every test program: an offscreen QApplication, so logic and widget
// tests run alike without a display.

#include <QApplication>
#include <gtest/gtest.h>

// The test programs run without leak checking, however they are started (ctest, by
// hand or through the test script); ASAN_OPTIONS set by the caller still wins. The
// notice page's browser engine frees some of its own objects through a base of another
// size, which the sanitizer would report as a new/delete mismatch inside the engine.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0:new_delete_type_mismatch=0";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
