#pragma once
// The test companion (tests/companion/fake_companion.cpp) as the window tests meet it: where
// the program is, and the launch record a started one writes (its pid, its working folder,
// then one argument a line), by which a test learns how it was started and stops it.

#include <QByteArray>
#include <QList>
#include <QString>

namespace yp::test {

// The test companion's executable (YOWLPAD_FAKE_COMPANION, set by ctest).
QString fakeCompanionPath();

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// The launch record's lines, without the empty one after the last line break.
QList<QByteArray> launchRecordLines(const QString& path);
// The same, once the record is there: waits for it up to ten seconds (empty when it never came).
QList<QByteArray> waitForLaunchRecord(const QString& path);

// Stops a companion by the pid in its launch record; nothing when there is no record.
void stopLaunched(const QString& launchRecord);

} // namespace yp::test
