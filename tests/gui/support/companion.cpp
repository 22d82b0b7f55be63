/*
 * Helpers for window tests that start the test companion: they read the launch record it writes,
 * wait up to ten seconds for that file to appear, and stop the companion by signalling the pid on
 * its first line.
 */
#include "tests/gui/support/companion.hpp"

#include "tests/support/readfile.hpp"
#include "ui/platform/text.hpp"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/types.h>

namespace yp::test {

QString fakeCompanionPath() { return qEnvironmentVariable("YOWLPAD_FAKE_COMPANION"); }

QByteArray readFile(const QString& path) { return QByteArray::fromStdString(readFile(toPath(path))); }

QList<QByteArray> launchRecordLines(const QString& path) {
    QList<QByteArray> lines = readFile(path).split('\n');
    // A record ending in a line break splits into a trailing empty piece, so "123\n/tmp\n" gives
    // two lines rather than three.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QList<QByteArray> waitForLaunchRecord(const QString& path) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !QFile::exists(path)) QTest::qWait(20);
    return launchRecordLines(path);
}

void stopLaunched(const QString& launchRecord) {
    // A missing record or an unparsable first line gives 0, and the pid > 0 check then sends no
    // signal at all.
    const qint64 pid = launchRecordLines(launchRecord).value(0).toLongLong();
    if (pid > 0) ::kill(pid_t(pid), SIGTERM);
}

} // namespace yp::test
