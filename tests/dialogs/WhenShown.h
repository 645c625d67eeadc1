#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs `answer` on the modal dialog of type D once it is shown; gives up
// after a few seconds rather than hang the test (the dialog then stays open
// and the test fails on its result).
template <class D>
void whenShown(std::function<void(D*)> answer, int polls = 250) {
    QTimer::singleShot(20, [answer, polls] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget()); dialog && dialog->isVisible())
            answer(dialog);
        else if (polls > 0)
            whenShown<D>(answer, polls - 1);
    });
}
