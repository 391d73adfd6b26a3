/*
 * Lets the user choose a day in a modal month calendar, or hands out an answer queued beforehand
 * without opening a window. SelectDate settles the start date, looks in the queue and only then
 * runs the dialog, whose buttons and shortcuts act on one calendar widget that in turn drives the
 * month heading. For screen readers, an accessibility factory recognises the calendar's inner view
 * and replaces its table with a pane whose single child is the selected day. The queue and the
 * record of start dates are shared by all calls in the process.
 */
#include "gui/editor/DatePicker.h"

#include "core/platform/Clock.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QQueue>
#include <QShortcut>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// An empty optional in the queue is a cancel still to be given, which differs from an empty queue,
// where the real dialog opens.
QQueue<std::optional<QDate>> nextAnswers;
// Grows only when a queued answer is used; dialogs really shown leave no entry.
QList<QDate> shownStarts;

QDate today() {
    auto d = Today();
    // chrono months and days convert explicitly to unsigned only, hence the two steps to int.
    return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())));
}

QToolButton* navButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip); // the symbol alone says nothing when read aloud
    b->setAutoRaise(true);
    // A click leaves the focus in the calendar, so the arrow keys go on moving through the days.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
// The calendar's days are read as the selected date in words ("Montag, 25. Januar 2027"): a
// table of days would be read a week at a time. Each move focuses the day it selects, so that
// a screen reader, which speaks a newly focused object, speaks each date.
QString SpokenDate(QDate date) {
    // The locale is fixed, so the words match the German calendar whatever the system language is.
    return QLocale(QLocale::German, QLocale::Germany).toString(date, QStringLiteral("dddd, d. MMMM yyyy"));
}

// A leaf that stands for one date and has no widget of its own: validity, window, rectangle and
// focus are borrowed from the calendar's interface, which must outlive it.
class DayAccessible : public QAccessibleInterface {
public:
    DayAccessible(QAccessibleInterface* calendar, QDate date)
        : calendar_(calendar)
        , date_(date) {}

    bool isValid() const override { return calendar_->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return calendar_->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return calendar_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? SpokenDate(date_) : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return calendar_->rect(); }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        // Constant, because a day is handed out only as the selected date.
        s.focusable = s.selectable = s.selected = true;
        s.focused = calendar_->state().focused;
        return s;
    }

private:
    QAccessibleInterface* calendar_;
    QDate date_;
};

// Wraps the inner view but asks the outer calendar widget for the date, so name and child follow
// the selection without being notified.
class SelectedDateAccessible : public QAccessibleWidget {
public:
    SelectedDateAccessible(QWidget* view, const QCalendarWidget* calendar)
        : QAccessibleWidget(view, QAccessible::Pane)
        , calendar_(calendar) {}
    // The days have no QObject whose end would remove them, and they point back to this object, so
    // they have to go with it.
    ~SelectedDateAccessible() override {
        for (QAccessible::Id id : std::as_const(days_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return SpokenDate(calendar_->selectedDate());
        return QAccessibleWidget::text(t);
    }
    // The focus events of the calendar name a cell; it stands for the selected day.
    QAccessibleInterface* child(int) const override { return Day(calendar_->selectedDate()); }
    int childCount() const override { return 1; }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A day handed out earlier still counts as child 0 after the selection has moved on, since
        // parentage decides and not the date.
        return child && child->parent() == this ? 0 : -1;
    }
    QAccessibleInterface* focusChild() const override {
        return widget()->hasFocus() ? Day(calendar_->selectedDate()) : nullptr;
    }

private:
    // One object per day, so that every move focuses another object.
    QAccessibleInterface* Day(QDate date) const {
        // Moving from the 25th to the 26th makes a second object; moving back finds the first one
        // again by its id.
        auto found = days_.constFind(date);
        if (found != days_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* day = new DayAccessible(const_cast<SelectedDateAccessible*>(this), date);
        // Registering hands the object to Qt's accessibility cache, so it is released through its
        // id and not with delete.
        days_.insert(date, QAccessible::registerAccessibleInterface(day));
        return day;
    }

    const QCalendarWidget* calendar_;
    // Mutable because the const queries fill it; it holds one entry for each date asked for until
    // the view's interface ends.
    mutable QHash<QDate, QAccessible::Id> days_;
};

// The object name Qt itself gives the view inside a QCalendarWidget. If it did not match, the
// factory would decline and Qt's own table interface would be used.
const QString CalendarViewName = QStringLiteral("qt_calendar_calendarview");

// Qt offers installed factories objects of many kinds; nullptr declines, so other widgets, and
// calendars outside this dialog, keep their usual interface.
QAccessibleInterface* CreateSelectedDateInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || object->objectName() != CalendarViewName)
        return nullptr;
    auto* calendar = qobject_cast<QCalendarWidget*>(object->parent());
    // This cast already succeeds while the dialog's members are being initialised, because its
    // QDialog base is complete by then.
    if (!calendar || !qobject_cast<DatePickerDialog*>(calendar->parent()))
        return nullptr;
    return new SelectedDateAccessible(static_cast<QWidget*>(object), calendar);
}

// The factory must stand before the calendar is made: its view's interface is made at once.
QCalendarWidget* MakeCalendar(QWidget* parent) {
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(CreateSelectedDateInterface);
    }
    return new QCalendarWidget(parent);
}

} // namespace

DatePickerDialog::DatePickerDialog(QWidget* parent, QDate start, const QString& caption)
    : QDialog(parent)
    , calendar_(MakeCalendar(this))
    , monthLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("DatePicker"));
    setWindowTitle(caption);
    setModal(true);

    calendar_->setObjectName(QStringLiteral("Calendar"));
    calendar_->setLocale(QLocale(QLocale::German, QLocale::Germany));
    calendar_->setFirstDayOfWeek(Qt::Monday);
    calendar_->setNavigationBarVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(true);
    calendar_->setMinimumSize(300, 190);
    QTextCharFormat workday;
    workday.setForeground(palette().color(QPalette::Text));
    // Qt paints Saturday red as well unless it is given a format of its own.
    calendar_->setWeekdayTextFormat(Qt::Saturday, workday);
    QTextCharFormat sunday;
    sunday.setForeground(Qt::red);
    calendar_->setWeekdayTextFormat(Qt::Sunday, sunday);
    calendar_->setSelectedDate(start.isValid() ? start : today());

    auto* prevYear = navButton(this, "PrevYearBtn", QStringLiteral("«"), QStringLiteral("Letztes Jahr"));
    auto* prevMonth = navButton(this, "PrevMonthBtn", QStringLiteral("‹"), QStringLiteral("Vorheriger Monat"));
    auto* nextMonth = navButton(this, "NextMonthBtn", QStringLiteral("›"), QStringLiteral("Nächster Monat"));
    auto* nextYear = navButton(this, "NextYearBtn", QStringLiteral("»"), QStringLiteral("Nächstes Jahr"));
    // The four buttons only turn the page: OK afterwards still returns the date selected before,
    // while the year shortcuts below move the selection itself.
    connect(prevYear, &QToolButton::clicked, calendar_, &QCalendarWidget::showPreviousYear);
    connect(prevMonth, &QToolButton::clicked, calendar_, &QCalendarWidget::showPreviousMonth);
    connect(nextMonth, &QToolButton::clicked, calendar_, &QCalendarWidget::showNextMonth);
    connect(nextYear, &QToolButton::clicked, calendar_, &QCalendarWidget::showNextYear);
    // The arrow buttons take no focus; from the keyboard, Page Up/Down step by a month (the
    // calendar's own keys) and Ctrl+Page Up/Down by a year.
    for (const auto& [key, years] : {std::pair{Qt::Key_PageUp, -1}, std::pair{Qt::Key_PageDown, 1}})
        connect(new QShortcut(QKeySequence(Qt::CTRL | key), this), &QShortcut::activated, this,
                [this, step = years] { calendar_->setSelectedDate(calendar_->selectedDate().addYears(step)); });
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, &DatePickerDialog::showMonth);
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    monthLabel_->setObjectName(QStringLiteral("MonthLabel"));
    monthLabel_->setAlignment(Qt::AlignCenter);
    auto* nav = new QHBoxLayout;
    nav->addWidget(prevYear);
    nav->addWidget(prevMonth);
    nav->addWidget(monthLabel_, 1);
    nav->addWidget(nextMonth);
    nav->addWidget(nextYear);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    // Set by hand, so the German captions do not depend on a loaded Qt translation.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nav);
    layout->addWidget(calendar_);
    layout->addWidget(buttons);
    // The first date was selected before currentPageChanged was connected, so the heading has to
    // be filled once here.
    showMonth();
    calendar_->setFocus();
}

QDate DatePickerDialog::selectedDate() const {
    return calendar_->selectedDate();
}

void DatePickerDialog::showMonth() {
    // The 1st exists in every month and merely carries month and year into the format, giving for
    // example "Januar 2027".
    QDate first(calendar_->yearShown(), calendar_->monthShown(), 1);
    monthLabel_->setText(calendar_->locale().toString(first, QStringLiteral("MMMM yyyy")));
}

std::optional<QDate> DatePicker::SelectDate(QWidget* parent, QDate start, const QString& caption) {
    // Done before the queue is looked at, so the record holds the date the picker would have
    // opened at, never an invalid one.
    if (!start.isValid())
        start = today();
    if (!nextAnswers.isEmpty()) {
        shownStarts.append(start);
        // One answer per call, oldest first; with two queued, the third call opens the dialog.
        return nextAnswers.dequeue();
    }
    // Lives only for this call, so the date is read before it goes out of scope.
    DatePickerDialog dialog(parent, start, caption);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedDate();
}

void DatePicker::setNextAnswer(std::optional<QDate> answer) {
    nextAnswers.enqueue(answer);
}

const QList<QDate>& DatePicker::shownStartDates() {
    // A reference to the live list: later calls extend it and reset() empties it, so copy it to
    // keep a state.
    return shownStarts;
}

void DatePicker::reset() {
    nextAnswers.clear();
    shownStarts.clear();
}
