#pragma once
// The controls of a window, reached the way Qt Test reaches them: by object name. The windows
// keep their controls private, and every control carries its member's name, so a test names
// what the user sees rather than a field of the class.
//
//   control<T>(window, "name")   the child of `window` named "name" (at any depth) that is a T
//
// A control that is missing, or is not a T, fails the test at once with a message naming the
// window and the control: a renamed or removed control never turns into a null pointer that
// crashes somewhere else, nor into a check that quietly passes. The failure is reported at the
// line of the test that asked.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <source_location>
#include <stdexcept>
#include <string>
#include <type_traits>

class QTreeWidget;

namespace yp::test {

// Thrown after the failure is recorded, so the test stops where the control was asked for.
struct MissingControl : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace detail {
[[noreturn]] void missingControl(const QObject& window, const char* name, const char* type,
                                 const std::source_location& where);
}

template <class T>
T* control(const QObject& window, const char* name,
           const std::source_location& where = std::source_location::current()) {
    using Plain = std::remove_cv_t<T>;
    if (auto* found = window.findChild<Plain*>(QString::fromLatin1(name))) return found;
    detail::missingControl(window, name, Plain::staticMetaObject.className(), where);
}

// Each row of a list as its cells' texts joined by " | ", to compare a whole list at once.
QStringList rowTexts(const QTreeWidget* list);

} // namespace yp::test
