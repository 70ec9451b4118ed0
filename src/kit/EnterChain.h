#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace kit {

// The order in which Enter moves the focus through a screen's boxes. Each box passes the
// focus to the box that follows its first place in the order (a box may appear twice, the
// second time only as someone's successor). Enter in a box without successor runs the
// final action when there is one, and otherwise does nothing.
class EnterChain : public QObject {
    Q_OBJECT
public:
    explicit EnterChain(QObject* parent = nullptr);
    EnterChain(const QList<QWidget*>& order, QObject* parent = nullptr);

    void setOrder(const QList<QWidget*>& order);
    void setFinalAction(std::function<void()> action) { finalAction_ = std::move(action); }
    QWidget* successor(QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> order_;
    std::function<void()> finalAction_;
};

} // namespace kit
