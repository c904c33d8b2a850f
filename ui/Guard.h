#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QObject>
#include <functional>
#include <type_traits>
#include <utility>

class DbError;

// The default error display. Handlers do not catch database or input errors themselves: every
// handler is connected through here, an error ends the handler and is shown in the "Ошибка"
// box, and no exception ever reaches the Qt event loop. While a box about a lost link is open,
// another lost-link error (a timer's) is not shown on top of it.
void guarded(const std::function<void()>& handler);

// The text shown for a database error: the error's own message (a lost link is worded by the
// data layer: saved, not saved or not known, never the driver's text; a refusal of rights says
// so before the server's reason).
QString dbErrorText(const DbError& error);

// A "Сообщение" box shown once the running handler is over (at once when none runs).
void noticeAfterHandler(const QString& text);

// Wraps a handler for connect(): the wrapper takes whatever the signal passes, hands it on when
// the handler wants it and runs the handler through guarded().
template <typename F>
auto guard(F handler) {
    return [handler = std::move(handler)](auto&&... args) mutable {
        guarded([&] {
            if constexpr (std::is_invocable_v<F&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    };
}

template <typename F>
QMetaObject::Connection onClicked(QAbstractButton* button, QObject* context, F handler) {
    return QObject::connect(button, &QAbstractButton::clicked, context,
                            [h = guard(std::move(handler))]() mutable { h(); });
}

template <typename F>
QMetaObject::Connection onTriggered(QAction* action, QObject* context, F handler) {
    return QObject::connect(action, &QAction::triggered, context,
                            [h = guard(std::move(handler))]() mutable { h(); });
}
