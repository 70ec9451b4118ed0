/*
 * A masked QLineEdit whose text is read as a dd/MM/yyyy date on demand. The mask keeps the slashes
 * in place, keyPressEvent reports keys the mask refused without a sound, and focusOutEvent shows
 * problem() as a notice when the digits make no date. A calendar popup, opened from the trailing
 * action or by keys, writes its choice through choose. choose emits the same signals as typing, so
 * screens that follow textEdited or editingFinished see the change. Notices go through
 * showBoxNotice, so they appear after the edit that raised them.
 */
#include "kit/DateBox.h"

#include "kit/BoxNotice.h"
#include "kit/FocusLook.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kit {

namespace {
const QString dateFormat = QStringLiteral("dd/MM/yyyy");

// A small calendar leaf: a frame with its top band and two rings, drawn in the text colour so
// that it sits quietly at the end of the box in every style.
QIcon calendarIcon(const QColor& ink) {
    // Drawn on a transparent 32 by 32 pixmap: a 22 by 20 rounded frame with a filled 6-pixel band,
    // two ring lines across its top edge, and a two-by-three grid of 3-pixel days.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(5, 7, 22, 20), 2.5, 2.5);
    painter.fillRect(QRectF(5, 7, 22, 6), ink);
    painter.drawLine(QPointF(11, 4), QPointF(11, 9));
    painter.drawLine(QPointF(21, 4), QPointF(21, 9));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            painter.drawRect(QRectF(9 + column * 5.5, 16 + row * 5, 3, 3));
    return QIcon(pixmap);
}
} // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    // Each 9 takes one digit and '_' marks an unfilled place; the slashes are fixed.
    setInputMask(QStringLiteral("99/99/9999;_"));
    applyFocusLook(this, FocusLook::Entry);
    noticeKeysWhileReadOnly(this);
    calendarAction_ =
        addAction(calendarIcon(palette().color(QPalette::Text).lighter(160)), QLineEdit::TrailingPosition);
    calendarAction_->setObjectName(QStringLiteral("calendrier"));
    calendarAction_->setText(tr("Calendrier"));
    calendarAction_->setToolTip(tr("Choisir la date (Alt+Bas)"));
    connect(calendarAction_, &QAction::triggered, this, &DateBox::showCalendar);
}

QDate DateBox::date() const {
    // A partly filled or impossible date, such as 31/02/2024, gives an invalid QDate.
    return QDate::fromString(text(), dateFormat);
}

void DateBox::setDate(const QDate& date) {
    if (date.isValid())
        setText(date.toString(dateFormat));
    else
        clear();
}

QVariant DateBox::value() const {
    const QDate d = date();
    // The null QVariant still carries the QDate type.
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

bool DateBox::isBlank() const {
    QString digits = text();
    // An untouched box holds only separators and spaces, so removing the slashes and trimming
    // leaves nothing.
    digits.remove(QLatin1Char('/'));
    return digits.trimmed().isEmpty();
}

QString DateBox::problem() const {
    if (isBlank() || hasValidDate() || unreadableReplaced_)
        return {};
    // displayText keeps the mask's underscores, so an incomplete date is quoted as it looks, such
    // as « 12/0_/____ ».
    return tr("« %1 » n'est pas une date : tapez le jour, le mois et l'année (jj/mm/aaaa).")
        .arg(displayText());
}

void DateBox::keyPressEvent(QKeyEvent* event) {
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    // Alt+Down opens the calendar whatever the other modifiers are; F4 opens it only when pressed
    // alone.
    if (altDown || (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier)) {
        showCalendar();
        return;
    }
    const QString before = text();
    const int cursor = cursorPosition();
    QLineEdit::keyPressEvent(event);
    // The mask lets nothing but digits in, and none past the year: a key that changed neither
    // the text nor the place of the cursor was refused. The separators are already there.
    QString typed = typedBy(*event);
    // A read-only box is already reported by noticeKeysWhileReadOnly, so it is skipped here.
    if (isReadOnly() || text() != before || cursorPosition() != cursor)
        return;
    typed.remove(u'/');
    if (typed.isEmpty())
        return;
    // With 12/05/2024 filled in and the cursor at its end, typing 7 changes nothing and gives the
    // first message; a refused letter gives the second.
    const bool digitsOnly =
        std::all_of(typed.cbegin(), typed.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    showBoxNotice(this, digitsOnly ? tr("La date a déjà tous ses chiffres : effacez-en pour la changer.")
                                   : tr("Une date se tape en chiffres : jj/mm/aaaa."));
}

void DateBox::focusOutEvent(QFocusEvent* event) {
    // The notice reflects the text as the user left it; focus leaves the box either way.
    const QString why = problem();
    if (!why.isEmpty())
        showBoxNotice(this, why);
    QLineEdit::focusOutEvent(event);
}

void DateBox::choose(const QDate& date) {
    setDate(date);
    // setText does not emit textEdited, so both signals are raised here by hand.
    emit textEdited(text());
    emit editingFinished();
}

void DateBox::showCalendar() {
    if (isReadOnly() || !isEnabled())
        return;
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("calendrierPopup"));
    // Deleted when closed, and the connections made with the popup as context go with it.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("calendrierMois"));
    calendar->setGridVisible(true);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Opens on the box's date, or on today when the box holds no valid date.
    calendar->setSelectedDate(hasValidDate() ? date() : QDate::currentDate());
    layout->addWidget(calendar);
    auto* buttons = new QHBoxLayout;
    const auto addButton = [&](const QString& name, const QString& caption, auto onClick) {
        auto* button = new QPushButton(caption, popup);
        button->setObjectName(name);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, popup, [popup, onClick] {
            onClick();
            popup->close();
        });
        buttons->addWidget(button);
    };
    // A null date empties the box through setDate.
    addButton(QStringLiteral("effacer"), tr("Effacer"), [this] { choose({}); });
    // The box holds a date only: "now" and "today" give the same day.
    addButton(QStringLiteral("maintenant"), tr("Maintenant"), [this] { choose(QDate::currentDate()); });
    addButton(QStringLiteral("aujourdhui"), tr("Aujourd'hui"), [this] { choose(QDate::currentDate()); });
    layout->addLayout(buttons);
    connect(calendar, &QCalendarWidget::activated, popup, [this, popup](const QDate& day) {
        choose(day);
        popup->close();
    });
    // A single click and an activation (double click or Enter) both pick the day and close the
    // popup.
    connect(calendar, &QCalendarWidget::clicked, popup, [this, popup](const QDate& day) {
        choose(day);
        popup->close();
    });
    popup->adjustSize();
    // Placed just under the box's lower-left corner.
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    // Keyboard focus goes to the calendar, so the arrow keys move through the days at once.
    calendar->setFocus();
}

} // namespace kit
