#pragma once

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <functional>

// Runs `answer` on the modal dialog of type D once it is on the screen:
// visible, and its window exposed, so that it is drawn at its own size
// (a dialog that is only visible may not have been laid out or painted yet,
// and a repaint does nothing until it is exposed). Gives up after half a
// minute rather than hang the test (the dialog then stays open and the test
// fails on its result).
template <class D>
void whenShown(std::function<void(D*)> answer, int polls = 1500) {
    QTimer::singleShot(20, [answer, polls] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed())
            answer(dialog);
        else if (polls > 0)
            whenShown<D>(answer, polls - 1);
    });
}
