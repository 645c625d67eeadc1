#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs with a QApplication so that widget tests work;
// offscreen unless the caller chose a platform (e2e tests run under Xvfb).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvalle"));
    return RUN_ALL_TESTS();
}
