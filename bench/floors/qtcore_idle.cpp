// The floor of a command-line start: a program that links QtCore, makes its
// application object and does nothing else. `stint status` is compared with it.
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return 0;
}
