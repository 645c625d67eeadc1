#include <QCoreApplication>

// orvalle-cmd FILE.bat: runs a batch file written by this program.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return 0;
}
