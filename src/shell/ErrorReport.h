#pragma once
// The general error report: a failure that a handler does not catch itself is shown in a standard
// error box with the failure's own text, and the program goes on. Every handler runs inside guard().

#include <QString>
#include <QStringList>

#include <concepts>
#include <exception>
#include <functional>
#include <utility>

namespace korvala {

class ErrorReport {
public:
    // Shows the standard error box (title: the application title) with the text.
    static void show(const QString& text);

    // Test seam: while recording, the box is not shown and its texts are collected instead.
    static void startRecording();
    static void stopRecording();
    static QStringList takeRecorded();
};

// Runs `handler`, reporting any exception through the error report; exceptions never reach Qt.
template <typename F> void guard(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        ErrorReport::show(QString::fromUtf8(e.what()));
    } catch (...) {
        ErrorReport::show(QStringLiteral("Неизвестная ошибка"));
    }
}

// A slot for connect(): calls the member handler inside guard(). The handler may take fewer
// arguments than the signal gives, as with a plain member slot.
template <typename Object, typename Method> auto guarded(Object* object, Method method) {
    return [ object, method ]<typename... Args>(Args && ... args) requires std::invocable<Method, Object*, Args...> {
        guard([&] { std::invoke(method, object, std::forward<Args>(args)...); });
    };
}

} // namespace korvala
