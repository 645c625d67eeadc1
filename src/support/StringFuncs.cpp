#include "support/StringFuncs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/RuntimeError.h"
#include "platform/ui/Ui.h"

QString ReplaceText(const QString& sSource, const QString& sFind, const QString& sReplace, int lCompare) {
    if (lCompare != BinaryCompare && lCompare != TextCompare)
        throw RuntimeError(ErrorNumber::InvalidProcedureCall,
                           QStringLiteral("Invalid procedure call or argument"));
    if (sFind.isEmpty()) return sSource;
    const Qt::CaseSensitivity cs = lCompare == TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype p = 0;
    for (;;) {
        const qsizetype i = sSource.indexOf(sFind, p, cs);
        if (i < 0) {
            result += QStringView(sSource).mid(p);
            return result;
        }
        result += QStringView(sSource).mid(p, i - p);
        result += sReplace;
        p = i + sFind.size();
    }
}

namespace {

// Handles events as they come for up to ms milliseconds, sleeping in between.
void waitHandlingEvents(qint64 ms) {
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // A loop refuses to run once the application is quitting; sleep instead
    // of spinning then.
    if (loop.exec() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

// Measured on a monotonic clock, so a wait across midnight or a change of the
// system time ends on time.
void Pause(float sngSeconds) {
    QElapsedTimer clock;
    clock.start();
    const double ms = std::isfinite(sngSeconds) ? std::max(0.0, double(sngSeconds) * 1000.0) : 0.0;
    const qint64 total = qint64(std::llround(std::min(ms, 1e12)));
    Ui::doEvents();
    for (;;) {
        const qint64 remaining = total - clock.elapsed();
        if (remaining <= 0) return;
        // The clock, not the timer, decides when the wait is over.
        waitHandlingEvents(std::min<qint64>(remaining, 50));
    }
}
